#pragma once
// The ways an administrator loses his right at another workstation while his windows stay open:
// each statement takes the user's FUserID.

namespace vorda::test {

struct Demotion {
    const char *how;
    const char *statement;
};

inline constexpr Demotion kDemotions[] = {
    {"no longer an administrator", "update cq_user set FIfAdmin=0 where FUserID=?"},
    {"disabled", "update cq_user set FValid=0 where FUserID=?"},
    {"deleted", "delete from cq_user where FUserID=?"},
};

} // namespace vorda::test
