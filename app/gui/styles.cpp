/*
 * Prepares the program's Tk look. It picks a CJK font family and gives it to the program's named
 * fonts and to Tk's standard fonts. It switches Tk's own messages to Chinese and defines the ttk
 * styles the widgets name. setup_fonts creates the named fonts, such as FONT_10_BOLD, that the
 * styles' -font options refer to. setup_styles selects the clam theme when present, defines the
 * tick indicator once per interpreter, and then sets each style's options and state maps.
 */
#include "app/gui/styles.h"

#include <algorithm>
#include <vector>

#include "app/gui/constants.h"

namespace trv::gui {

namespace {

// In order of preference: the Windows 宋体 names first, then CJK families that Linux
// distributions install. AR PL UMing is a Ming (宋体) face with SimSun's compact line height,
// so the window keeps its proportions; the Noto faces are a third taller per line.
const char* const kFamilyPreference[] = {
    "宋体",
    "SimSun",
    "NSimSun",
    "AR PL UMing CN",
    "Noto Serif CJK SC",
    "Noto Sans CJK SC",
    "Source Han Serif SC",
    "Source Han Sans SC",
    "WenQuanYi Zen Hei",
    "WenQuanYi Micro Hei",
    "Droid Sans Fallback",
};

// One named font: its name constant, its size in points and whether it is bold.
struct NamedFont {
  const char* name;
  int points;
  bool bold;
};

// setup_fonts creates or reconfigures each of these with the family chosen by font_family.
const NamedFont kFonts[] = {
    {FONT_9, 9, false},        {FONT_9_BOLD, 9, true},    {FONT_10, 10, false},
    {FONT_10_BOLD, 10, true},  {FONT_11_BOLD, 11, true},  {FONT_16_BOLD, 16, true},
    {FONT_18_BOLD, 18, true},
};

// Tk's standard fonts; only their family is changed, so their sizes and weights stay as Tk set
// them.
const char* const kTkFonts[] = {
    "TkDefaultFont", "TkTextFont",   "TkMenuFont",         "TkHeadingFont",
    "TkCaptionFont", "TkSmallCaptionFont", "TkIconFont",   "TkTooltipFont",
};

}  // namespace

std::string font_family(Interp& interp) {
  const std::vector<std::string> installed = interp.split_list(interp.call({"font", "families"}));
  // The first preferred name that `font families` lists exactly wins, so the array's order sets
  // the priority.
  for (const char* wanted : kFamilyPreference) {
    if (std::find(installed.begin(), installed.end(), wanted) != installed.end()) return wanted;
  }
  // When none is installed, the family Tk actually resolves for TkDefaultFont is kept.
  return interp.call({"font", "actual", "TkDefaultFont", "-family"});
}

void setup_fonts(Interp& interp) {
  const std::string family = font_family(interp);
  const std::vector<std::string> existing_names = interp.split_list(interp.call({"font", "names"}));
  for (const auto& font : kFonts) {
    const bool exists =
        std::find(existing_names.begin(), existing_names.end(), font.name) != existing_names.end();
    // font create fails on a name that already exists, so an existing font is reconfigured
    // instead; this also lets setup_fonts run more than once.
    interp.call({"font", exists ? "configure" : "create", font.name, "-family", family, "-size",
                 TclObj::from_int(font.points), "-weight", font.bold ? "bold" : "normal"});
  }
  for (const char* tk_font : kTkFonts) {
    interp.try_call({"font", "configure", tk_font, "-family", family});
  }
}

void use_chinese_messages(Interp& interp) {
  // mcload reads the catalog files for the locale currently set, so it must follow mclocale.
  // Loading them in the ::tk namespace gives Tk's own dialogs and buttons the Chinese texts.
  interp.eval(R"tcl(
    package require msgcat
    ::msgcat::mclocale zh_cn
    namespace eval ::tk { ::msgcat::mcload [file join $::tk_library msgs] }
  )tcl");
}

namespace {

// The check boxes' indicator: clam draws a cross in a ticked box, which reads as "off". Ours is
// a blue box with a white tick when on, an empty box when off, paler when disabled.
constexpr const char* kTickIndicator = R"tcl(
namespace eval ::trv::tick {
  # The tick's stroke, two pixels wide: down from (3,6) to (6,9), up to (11,4).
  variable stroke {3 6 4 7 5 8 6 9 7 8 8 7 9 6 10 5 11 4}
  proc box {name fill border mark} {
    variable stroke
    # Four clear columns on the right keep the box off its text.
    image create photo $name -width 19 -height 15
    $name put $border -to 0 0 15 15
    $name put $fill -to 1 1 14 14
    if {$mark eq ""} return
    foreach {x y} $stroke { $name put $mark -to $x $y [expr {$x + 1}] [expr {$y + 2}] }
  }
  box ::trv::tick::off white #8A9BB0 {}
  box ::trv::tick::on #1677D9 #1677D9 white
  box ::trv::tick::off_disabled #F0F0F0 #C8D0DA {}
  box ::trv::tick::on_disabled #9DBDE3 #9DBDE3 white
  ttk::style element create Trv.tick image [list ::trv::tick::off \
      {disabled selected} ::trv::tick::on_disabled disabled ::trv::tick::off_disabled \
      selected ::trv::tick::on] -sticky {}
  foreach style {Normal.TCheckbutton Blue.TCheckbutton} {
    ttk::style layout $style {
      Checkbutton.padding -sticky nswe -children {
        Trv.tick -side left -sticky {}
        Checkbutton.focus -side left -sticky w -children { Checkbutton.label -sticky nswe }
      }
    }
  }
}
)tcl";

}  // namespace

void setup_styles(Interp& interp) {
  // clam is used only when this Tk lists it; otherwise the current theme stays.
  interp.eval(R"tcl(
    if {"clam" in [ttk::style theme names]} { ttk::style theme use clam }
  )tcl");
  // The tick images and the Trv.tick element are defined only while the tick procedures do not yet
  // exist, so a second setup_styles call does not create them again. In the element's state list,
  // {disabled selected} comes before disabled, so a disabled ticked box gets its own pale image.
  if (interp.call({"info", "commands", "::trv::tick::box"}).empty()) interp.eval(kTickIndicator);
  // Prefixes "ttk::style configure" to the given words; map below does the same for "ttk::style
  // map".
  auto configure = [&](std::initializer_list<TclObj> words) {
    std::vector<TclObj> all{"ttk::style", "configure"};
    all.insert(all.end(), words);
    interp.call(all);
  };
  auto map = [&](std::initializer_list<TclObj> words) {
    std::vector<TclObj> all{"ttk::style", "map"};
    all.insert(all.end(), words);
    interp.call(all);
  };
  using L = std::vector<std::string>;

  // Primary buttons are flat and borderless, so only their colour marks them; the map below varies
  // that colour with the state.
  configure({"Primary.TButton", "-background", COLOR_PRIMARY, "-foreground", "white", "-font",
             FONT_10_BOLD, "-padding", "18 7", "-borderwidth", "0", "-relief", "flat"});
  // Disabled first: a disabled button under the pointer is also "active".
  map({"Primary.TButton", "-background",
       TclObj::list(L{"disabled", "#94B8E3", "active", COLOR_PRIMARY_HOVER, "pressed", COLOR_PRIMARY_HOVER}),
       "-foreground", TclObj::list(L{"disabled", "white"})});

  configure({"Secondary.TButton", "-background", "white", "-foreground", COLOR_PRIMARY, "-font",
             FONT_9, "-padding", "12 5", "-borderwidth", "1", "-relief", "solid", "-bordercolor",
             COLOR_BORDER});
  // Hover and press tint the secondary button's background and turn its border to the primary
  // colour.
  map({"Secondary.TButton", "-background",
       TclObj::list(L{"active", COLOR_PRIMARY_LIGHT, "pressed", COLOR_PRIMARY_LIGHT}), "-bordercolor",
       TclObj::list(L{"active", COLOR_PRIMARY})});

  // clam shades frame edges with -lightcolor and -darkcolor, so setting both to the border colour
  // draws a flat edge in a single colour.
  configure({"Card.TLabelframe", "-background", COLOR_CARD, "-bordercolor", COLOR_BORDER,
             "-lightcolor", COLOR_BORDER, "-darkcolor", COLOR_BORDER, "-relief", "solid"});
  configure({"Card.TLabelframe.Label", "-background", COLOR_CARD, "-foreground", COLOR_TITLE,
             "-font", FONT_10_BOLD});
  configure({"Normal.TCheckbutton", "-background", COLOR_CARD, "-foreground", COLOR_TEXT, "-font", FONT_9});
  configure({"Blue.TCheckbutton", "-background", "#FFFFFF", "-foreground", "#1565c0", "-font", FONT_9_BOLD});
  configure({"Normal.TRadiobutton", "-background", COLOR_CARD, "-foreground", COLOR_TEXT, "-font", FONT_9});
  configure({"Normal.TEntry", "-fieldbackground", "white", "-bordercolor", COLOR_BORDER, "-lightcolor",
             COLOR_BORDER, "-darkcolor", COLOR_BORDER});
  configure({"Normal.TCombobox", "-fieldbackground", "white", "-background", "white", "-foreground",
             COLOR_TEXT});
  // The bar's light and dark edges take the bar's own colour, and the trough's border matches the
  // trough, so neither shows a bevel.
  configure({"Custom.Horizontal.TProgressbar", "-background", COLOR_PROGRESS, "-troughcolor", "#E2E8F0",
             "-bordercolor", "#E2E8F0", "-lightcolor", COLOR_PROGRESS, "-darkcolor", COLOR_PROGRESS});
}

}  // namespace trv::gui
