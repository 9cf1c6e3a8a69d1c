#include "QtPrintSupport/QPrinter"
