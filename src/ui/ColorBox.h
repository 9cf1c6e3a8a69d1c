#pragma once
// A drop-down list of colours, each shown with its swatch: the named colours of NamedColors()
// (base/Numbers.h), and one more item for a colour read from a text that names none of them, so
// that such a colour is shown and kept.

#include <QComboBox>

namespace vorda {

class ColorBox : public QComboBox {
    Q_OBJECT
public:
    explicit ColorBox(QWidget *parent = nullptr);

    // Selects the colour the text stands for ("clWhite", "$00BBGGRR", …); a text that is no
    // colour selects white.
    void setColorText(const QString &text);
    // The selected colour as colour text ("clWhite", or "$00BBGGRR" for an unnamed one).
    QString colorText() const;
    QColor selectedColor() const;

private:
    int namedCount_ = 0;
};

} // namespace vorda
