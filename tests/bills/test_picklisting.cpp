// The lines of a pick dialog kept as values: every cell must read as the mask writes the value,
// and the sums (of what the cells show) must be those of the cell texts, to the last decimal,
// also for figures that lie on a half, near zero or far out.

#include "base/Numbers.h"
#include "bills/PickLines.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vorda;

TEST(PickListing, CellsShowTheirValuesAsTheMasksWriteThemAndSumAsShown)
{
    const std::vector<double> values = {
        0.0,       -0.0,   0.125, 0.135,       2.675,       -1.005,     1.0 / 3,
        0.1 + 0.2, -0.004, 1e-9,  1234567.895, -98765.4321, 1e13 + 0.5, 123456789012345678.0,
        2.5,       -7,     1e20};
    const QStringList masks = {"#0.00", "#,##0.00", "#0", "#0.0000", "#,##0.##", "0.000", ""};
    for (const QString &mask : masks) {
        std::vector<PickField> fields = {{"FInterID", PickShow::Text, QString()},
                                         {"masked", PickShow::Masked, mask},
                                         {"unlessZero", PickShow::MaskedUnlessZero, mask},
                                         {"plain", PickShow::PlainUnlessZero, QString()},
                                         {"text", PickShow::Text, QString()}};
        PickListing listing(fields);
        for (size_t i = 0; i < values.size(); ++i)
            listing.addLine({QString::number(i / 3), values[i], values[i], values[i],
                             QStringLiteral("¥1,2%1").arg(i)});
        ASSERT_EQ(listing.size(), values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const double v = values[i];
            SCOPED_TRACE(QStringLiteral("%1 in %2").arg(v, 0, 'g', 17).arg(mask).toStdString());
            const QString masked = FormatFloat(mask, v);
            const QString unlessZero = v == 0 ? QString() : masked;
            const QString plain = v == 0 ? QString() : FloatToStr(v);
            EXPECT_EQ(listing.cell(i, 1), masked);
            EXPECT_EQ(listing.cell(i, 2), unlessZero);
            EXPECT_EQ(listing.cell(i, 3), plain);
            EXPECT_EQ(listing.cell(i, 4), QStringLiteral("¥1,2%1").arg(i));
            // Bitwise the number the text reads: sums then agree to the last digit.
            EXPECT_EQ(listing.shownNumber(i, 1), StrToNum(masked));
            EXPECT_EQ(listing.shownNumber(i, 2), StrToNum(unlessZero));
            EXPECT_EQ(listing.shownNumber(i, 3), StrToNum(plain));
            EXPECT_EQ(listing.shownNumber(i, 4), StrToNum(listing.cell(i, 4)));
        }
        // Bills change where the id does; a line outside reads empty.
        EXPECT_TRUE(listing.sameBill(1, 2));
        EXPECT_FALSE(listing.sameBill(2, 3));
        EXPECT_EQ(listing.interId(4), "1");
        EXPECT_EQ(listing.cell(values.size(), 1), QString());
        EXPECT_EQ(listing.cell(0, 5), QString());
    }
}
