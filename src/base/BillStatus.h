#pragma once
// The status words every document table keeps in FBillStatus.

namespace vorda {

inline constexpr const char *kStatusNotPrinted = "未打印";
inline constexpr const char *kStatusPrinted = "已打印";
inline constexpr const char *kStatusSignedBack = "已签回";
inline constexpr const char *kStatusPaid = "已收款";
// Void documents count in no sum and no balance.
inline constexpr const char *kStatusVoid = "已作废";

} // namespace vorda
