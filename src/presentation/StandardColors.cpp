/*
 * Makes the palette reachable through the static pointer r and lists its text tags and colours for
 * the console's dump, with tags as strings and colours as arrays of four numbers.
 */
#include "presentation/StandardColors.h"

StandardColors* StandardColors::r = nullptr;

StandardColors::StandardColors() { r = this; }
StandardColors::~StandardColors() {
    // A newer instance may have taken over r by now; the test keeps this destructor from clearing
    // its registration.
    if (r == this) r = nullptr;
}

void StandardColors::start() {}

// The order is red, green, blue, alpha, so transparentBlack32 comes out as 0, 0, 0, 160.
static eng::Json colourJson(const Color32& c) {
    eng::Json j = eng::Json::array();
    j.push(c.r);
    j.push(c.g);
    j.push(c.b);
    j.push(c.a);
    return j;
}

void StandardColors::registerConsole(eng::Registry& reg) {
    // The callback reads through this when a dump is requested, so the palette must outlive its
    // use by the registry.
    reg.dump("StandardColors", [this] {
        eng::Json j = eng::Json::object();
        j.set("greenOliveTxt", greenOliveTxt);
        j.set("redWarningTxt", redWarningTxt);
        j.set("badRedTxt", badRedTxt);
        j.set("goodGreenTxt", goodGreenTxt);
        j.set("standardGreyTxt", standardGreyTxt);
        j.set("mediumGreyTxt", mediumGreyTxt);
        j.set("lightGreyTxt", lightGreyTxt);
        j.set("lightRedTxt", lightRedTxt);
        j.set("lightGreenTxt", lightGreenTxt);
        j.set("greenOlive32", colourJson(greenOlive32));
        j.set("brownLight32", colourJson(brownLight32));
        j.set("selected32", colourJson(selected32));
        j.set("white32", colourJson(white32));
        j.set("lightGrey32", colourJson(lightGrey32));
        j.set("grey32", colourJson(grey32));
        j.set("redWarning32", colourJson(redWarning32));
        j.set("orangeWarning32", colourJson(orangeWarning32));
        j.set("transparentBlack32", colourJson(transparentBlack32));
        return j;
    });
}
