#pragma once
// The shared palette: colour tags that prefix coloured text, and colours for tints.
#include <cstdint>
#include <string>

#include "engine/Color.h"  // Color32 is shared with the map images
#include "engine/Registry.h"

class StandardColors {
  public:
    static StandardColors* r;

    StandardColors();
    ~StandardColors();
    StandardColors(const StandardColors&) = delete;
    StandardColors& operator=(const StandardColors&) = delete;

    // Scene start: runs after every manager exists, in the Game's fixed order.
    void start();
    // Console reach: operations by name and the fields for `dump`.
    void registerConsole(eng::Registry& reg);

    std::string greenOliveTxt = "<color=#A4BE59>";
    std::string redWarningTxt = "<color=#CF7474>";
    std::string badRedTxt = "<color=#CD6868>";
    std::string goodGreenTxt = "<color=#67BA46>";
    std::string standardGreyTxt = "<color=#646464>";
    std::string mediumGreyTxt = "<color=#7D7D7D>";
    std::string lightGreyTxt = "<color=#969696>";
    std::string lightRedTxt = "<color=#FF8278>";
    std::string lightGreenTxt = "<color=#96FF78>";

    Color32 greenOlive32{160, 190, 90, 255};
    Color32 brownLight32{180, 150, 140, 255};
    Color32 selected32{255, 240, 160, 255};
    // The scene's own colours.
    Color32 white32{255, 255, 255, 255};
    Color32 lightGrey32{200, 200, 200, 255};
    Color32 grey32{128, 128, 128, 255};
    Color32 redWarning32{207, 116, 116, 255};
    Color32 orangeWarning32{230, 160, 70, 255};
    Color32 transparentBlack32{0, 0, 0, 160};
};
