/*
 * Lists the font files carried inside the program, each a file name paired with its embedded data;
 * a fresh vector is built on every call, always in this order.
 */
#include "app/carried_fonts.h"

#include "zrn_embedded/font_quadrat_bold.h"
#include "zrn_embedded/font_quadrat_regular.h"
#include "zrn_embedded/font_source_han_bold.h"
#include "zrn_embedded/font_source_han_regular.h"

namespace zrn {

std::vector<CarriedFont> CarriedFonts() {
  return {
      {"Quadrat-Serial-Regular.ttf", embedded::font_quadrat_regular()},
      {"quadrat-serial-boldXXX.ttf", embedded::font_quadrat_bold()},  // sic: kept as the system spells it
      {"SourceHanSansCNRegular.ttf", embedded::font_source_han_regular()},
      {"SourceHanSansCNBold.ttf", embedded::font_source_han_bold()},
  };
}

}  // namespace zrn
