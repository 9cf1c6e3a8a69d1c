/*
 * Turns a value into a barcode of vector rectangles through libzint, or into a text saying why it
 * was refused. EncodeBarcode checks EAN-13 input itself, then creates a zint symbol held by a
 * unique_ptr with SymbolDeleter so that every return frees it. It encodes the UTF-8 bytes, renders
 * them as vectors, and copies the rectangles and the symbol size out. reasonOf maps zint error
 * codes to the messages the user sees.
 */
#include "printing/Barcode.h"

#include <zint.h>

#include <memory>

namespace vorda {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

// Any other code, ZINT_ERROR_MEMORY and ZINT_ERROR_ENCODING_PROBLEM among them, gives the general
// message.
QString reasonOf(int code, BarcodeSymbology symbology)
{
    switch (code) {
    case ZINT_ERROR_TOO_LONG:
        return symbology == BarcodeSymbology::Ean13 ? QStringLiteral("EAN-13 需要12或13位数字")
                                                    : QStringLiteral("内容过长");
    case ZINT_ERROR_INVALID_DATA:
        return symbology == BarcodeSymbology::Ean13 ? QStringLiteral("EAN-13 只能是12或13位数字")
                                                    : QStringLiteral("含有此码制不能编码的字符");
    case ZINT_ERROR_INVALID_CHECK:
        return QStringLiteral("校验位错误");
    default:
        return QStringLiteral("无法生成条码");
    }
}

} // namespace

QString BarcodeSymbologyName(BarcodeSymbology symbology)
{
    switch (symbology) {
    case BarcodeSymbology::Code128:
        return QStringLiteral("Code 128");
    case BarcodeSymbology::Ean13:
        return QStringLiteral("EAN-13");
    case BarcodeSymbology::QrCode:
        return QStringLiteral("QR Code");
    }
    return QString();
}

BarcodeSymbol EncodeBarcode(BarcodeSymbology symbology, const QString &value)
{
    BarcodeSymbol out;
    if (value.isEmpty())
        return out;
    out.matrix = symbology == BarcodeSymbology::QrCode;
    if (symbology == BarcodeSymbology::Ean13) {
        // The library reads fewer digits as EAN-8 or an add-on: a different code, never that.
        bool digits = value.size() == 12 || value.size() == 13;
        for (QChar c : value)
            digits = digits && c >= u'0' && c <= u'9';
        if (!digits) {
            // Decides which message is shown. "12345" is all digits but the wrong length, so it
            // gets the length message. "12345678901A" has a non-digit, so it gets the invalid-data
            // message.
            bool onlyDigits = true;
            for (QChar c : value)
                onlyDigits = onlyDigits && c >= u'0' && c <= u'9';
            out.error =
                reasonOf(onlyDigits ? ZINT_ERROR_TOO_LONG : ZINT_ERROR_INVALID_DATA, symbology);
            return out;
        }
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> s(ZBarcode_Create());
    if (!s) {
        out.error = reasonOf(ZINT_ERROR_MEMORY, symbology);
        return out;
    }
    switch (symbology) {
    case BarcodeSymbology::Code128:
        s->symbology = BARCODE_CODE128;
        break;
    case BarcodeSymbology::Ean13:
        s->symbology = BARCODE_EANX;
        break;
    case BarcodeSymbology::QrCode:
        s->symbology = BARCODE_QRCODE;
        break;
    }
    s->input_mode = UNICODE_MODE;
    // The text is drawn by the report in the item's font; the quiet zones belong to the symbol.
    s->show_hrt = 0;
    s->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray data = value.toUtf8();
    const int rc =
        ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                        static_cast<int>(data.size()));
    // Return values below ZINT_ERROR are warnings, and the symbol is still used.
    if (rc >= ZINT_ERROR) {
        out.error = reasonOf(rc, symbology);
        return out;
    }
    if (ZBarcode_Buffer_Vector(s.get(), 0) >= ZINT_ERROR || !s->vector) {
        out.error = reasonOf(ZINT_ERROR_ENCODING_PROBLEM, symbology);
        return out;
    }
    out.width = s->vector->width;
    out.height = s->vector->height;
    // The rectangles form a singly linked list that ends in null.
    for (const zint_vector_rect *r = s->vector->rectangles; r; r = r->next)
        out.bars.emplace_back(r->x, r->y, r->width, r->height);
    out.text = value;
    // For example, "400638133393" gives sum 4+0+0+18+3+24+1+9+3+9+9+9=89, so the check digit is
    // (10-9)%10=1 and the text becomes "4006381333931". A 13-digit value already carries its check
    // digit and is kept as typed.
    if (symbology == BarcodeSymbology::Ean13 && value.size() == 12) {
        // The digits with the check digit the symbol carries.
        int sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += (value[i].unicode() - u'0') * (i % 2 ? 3 : 1);
        out.text += QChar(u'0' + (10 - sum % 10) % 10);
    }
    return out;
}

} // namespace vorda
