// The palette's colour tags for city-life texts. Kept apart from the construction headers.
#include <string>

#include "presentation/StandardColors.h"

namespace cl {
#define CL_COLOUR(name, fallback) \
    std::string name() { return StandardColors::r ? StandardColors::r->name : std::string(fallback); }
CL_COLOUR(lightGreyTxt, "<color=#969696>")
CL_COLOUR(mediumGreyTxt, "<color=#7D7D7D>")
CL_COLOUR(standardGreyTxt, "<color=#646464>")
CL_COLOUR(goodGreenTxt, "<color=#67BA46>")
CL_COLOUR(badRedTxt, "<color=#CD6868>")
CL_COLOUR(redWarningTxt, "<color=#CF7474>")
#undef CL_COLOUR
}  // namespace cl
