#pragma once
// A barcode as vector shapes: the symbol encoded (libzint) into filled rectangles in module units,
// and its human-readable text, or the reason the symbology refuses the value. The report layout
// scales the shapes into an item's box, so the printer, the PDF and the preview draw the same bars.

#include <QRectF>
#include <QString>

#include <vector>

namespace vorda {

enum class BarcodeSymbology { Code128, Ean13, QrCode };

struct BarcodeSymbol {
    double width = 0, height = 0; // of the whole symbol with its quiet zones, in modules
    std::vector<QRectF> bars;     // the dark modules
    QString text;                 // the human-readable text (EAN-13 with its check digit)
    QString error;                // why the value was refused; empty when encoded
    bool matrix = false;          // a two-dimensional symbol: keeps its proportions
    bool ok() const { return error.isEmpty() && !bars.empty(); }
};

// Encodes `value`; an empty value gives an empty symbol with no error (it prints nothing).
// EAN-13 takes 12 digits (the check digit is added) or 13 with a correct check digit; Code 128
// takes Latin-1 text; QR Code any text, Chinese in UTF-8.
BarcodeSymbol EncodeBarcode(BarcodeSymbology symbology, const QString &value);

// The symbology's name as people know it ("Code 128", "EAN-13", "QR Code").
QString BarcodeSymbologyName(BarcodeSymbology symbology);

} // namespace vorda
