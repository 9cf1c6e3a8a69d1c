// The title pictures: built in, widened to any window without stretching the mark and name.
#include "ui/TitlePictures.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

using namespace vorda;

namespace {

const TitleKind kBands[] = {TitleKind::Bill, TitleKind::Query, TitleKind::Base};

QImage cut(const QPixmap &p, const QRect &r)
{
    return p.toImage().copy(r).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(TitlePictures, EveryKindIsBuiltIn)
{
    EXPECT_EQ(TitlePicture(TitleKind::Login).size(), QSize(420, 64));
    for (TitleKind kind : kBands) {
        const QPixmap p = TitlePicture(kind);
        ASSERT_FALSE(p.isNull()) << int(kind);
        EXPECT_EQ(p.height(), 44) << int(kind);
        EXPECT_GE(p.width(), 300) << int(kind);
    }
    // Each family of windows has its own colour.
    EXPECT_NE(cut(TitlePicture(TitleKind::Bill), QRect(0, 20, 1, 1)),
              cut(TitlePicture(TitleKind::Query), QRect(0, 20, 1, 1)));
    EXPECT_NE(cut(TitlePicture(TitleKind::Query), QRect(0, 20, 1, 1)),
              cut(TitlePicture(TitleKind::Base), QRect(0, 20, 1, 1)));
}

TEST(TitlePictures, BandsWidenAndNarrowKeepingTheirMark)
{
    for (TitleKind kind : kBands) {
        const QPixmap drawn = TitlePicture(kind);
        const int w = drawn.width(), h = drawn.height();

        const QPixmap wide = TitlePicture(kind, w + 500);
        ASSERT_EQ(wide.size(), QSize(w + 500, h));
        // The mark and name stay at the right end, untouched.
        EXPECT_EQ(cut(wide, QRect(500, 0, w, h)), cut(drawn, QRect(0, 0, w, h))) << int(kind);
        // The band goes on to the left in the colours of its left edge.
        for (int x : {0, 250, 499})
            EXPECT_EQ(cut(wide, QRect(x, 0, 1, h)), cut(drawn, QRect(0, 0, 1, h))) << x;

        const QPixmap narrow = TitlePicture(kind, w - 100);
        ASSERT_EQ(narrow.size(), QSize(w - 100, h));
        EXPECT_EQ(cut(narrow, QRect(0, 0, w - 100, h)), cut(drawn, QRect(100, 0, w - 100, h)));
    }
    // The login header keeps its name at the left.
    const QPixmap login = TitlePicture(TitleKind::Login);
    const QPixmap wider = TitlePicture(TitleKind::Login, 600);
    EXPECT_EQ(cut(wider, QRect(0, 0, 420, 64)), cut(login, QRect(0, 0, 420, 64)));
    EXPECT_EQ(cut(wider, QRect(599, 0, 1, 64)), cut(login, QRect(419, 0, 1, 64)));
}

TEST(TitlePictures, LabelFollowsItsWidth)
{
    QLabel label;
    ShowTitlePicture(&label, TitleKind::Query);
    label.show();
    EXPECT_EQ(label.height(), 44);
    label.resize(900, 44);
    EXPECT_EQ(label.pixmap().size(), QSize(900, 44));
    label.resize(640, 44);
    EXPECT_EQ(label.pixmap().size(), QSize(640, 44));
    EXPECT_EQ(cut(label.pixmap(), QRect(0, 0, 640, 44)),
              cut(TitlePicture(TitleKind::Query, 640), QRect(0, 0, 640, 44)));
    // Showing it again (another kind) does not stack a second follower.
    ShowTitlePicture(&label, TitleKind::Bill);
    label.resize(700, 44);
    EXPECT_EQ(cut(label.pixmap(), QRect(0, 0, 700, 44)),
              cut(TitlePicture(TitleKind::Bill, 700), QRect(0, 0, 700, 44)));
}
