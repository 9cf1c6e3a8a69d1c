#pragma once
// The barcode box of the bill windows, as a scanner fills it: the scanner types the code one
// character after another (usually ending with Enter), and the box looks the code up after each
// character once it is as long as the shortest barcode (SysParas.tiaomaweishu). A code found
// adds its product as a new line and empties the box for the next scan; a code not found yet
// waits for more characters.
//
// Without the right to add lines the box says so once per scan, not once per character: the
// rest of a refused scan is passed over until the scan ends (Enter in the box, the box left or
// emptied).

#include "base/Db.h"

#include <QString>

namespace vorda {

class BarcodeScan {
public:
    enum class Step {
        Nothing, // wait for more characters
        Refuse,  // show the permission message
        Add,     // add the product `modelId` as a line, empty the box and keep the focus in it
    };
    struct Outcome {
        Step step = Step::Nothing;
        qint64 modelId = 0;
    };

    // The box's text changed to `text`; `allowed`: the user may add lines. Database errors
    // propagate.
    Outcome changed(Db &db, const QString &text, bool allowed);
    // The scan has ended: the next refusal is shown again.
    void ended() { refused_ = false; }

private:
    bool refused_ = false;
};

// The shortest barcode length of the parameters; 0 when it is no whole number.
int ShortestBarcodeLength();

} // namespace vorda
