#pragma once
// The text layer of a PDF file that Qt's PDF engine has just written: the characters that were
// drawn, in place of the ones Qt guesses from the font (PdfTextMaps.h says why it guesses wrong).
// Every PDF the program writes, whether to a file or to the printer's "print to file", passes
// through here with the texts its pages drew.

#include "printing/ui_ReportRender.h"

#include <QString>

#include <vector>

namespace vorda {

// Rewrites the text maps of the file at `path` from `drawn`, the texts painted into it in the
// order they were painted. False, and the file as it was, when the file cannot be read or written
// or is not laid out as Qt writes PDFs.
bool MendPdfText(const QString &path, const std::vector<ReportLayout::PaintedText> &drawn);

} // namespace vorda
