#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/codecs/output_format.h"
#include "core/codecs/save_params.h"

namespace rw {

// Every value an image writer reads from SaveParams, declared once. The
// save-parameters dialog takes its ranges and list entries from here, the
// command line its options and help, and the writers check what they get
// against it, so a parameter cannot exist in one of them and be missing in
// another.

enum class ParameterKind : std::uint8_t {
    Number,  // a whole number from minimum to maximum
    Switch,  // on or off; 0 or 1
    Choice,  // an index into choices
    Colour,  // 0xRRGGBB
    Text,
};

struct ParameterChoice {
    std::string_view option;    // as the command line takes it: "islow"
    std::string_view listText;  // as the dialog's list shows it: "ISLOW"
};

struct FormatParameter {
    OutputFormat format;
    std::string_view option;   // the command-line option, without "--"
    std::string_view control;  // objectName of the dialog control that sets it
    std::string_view help;     // one line for the command line's help
    ParameterKind kind;
    int minimum = 0;  // Number only
    int maximum = 0;
    std::span<const ParameterChoice> choices;  // Choice only
    int defaultValue = 0;                      // what the dialog starts with; Text starts empty
    // Number, Switch, Choice and Colour values. A Choice getter always
    // answers an index of `choices`: a depth no entry names gives the entry
    // the writer treats it as.
    int (*get)(const SaveParams&) = nullptr;
    void (*set)(SaveParams&, int) = nullptr;
    // Text values.
    std::string (*getText)(const SaveParams&) = nullptr;
    void (*setText)(SaveParams&, const std::string&) = nullptr;
};

// All parameters, grouped by format in the order of OutputFormat.
std::span<const FormatParameter> FormatParameters();

// The parameters of one format, in the order of its dialog tab.
std::vector<const FormatParameter*> ParametersOf(OutputFormat format);

// The parameter of `format` whose option is `option`; null when it has none.
const FormatParameter* FindParameter(OutputFormat format, std::string_view option);

// The values the save-parameters dialog starts with. For one format, its own
// parameters at their declared defaults on top of the shared starting values,
// so a PCX written without the dialog gets the 256 colours the dialog offers
// first.
SaveParams DefaultSaveParams();
SaveParams DefaultSaveParams(OutputFormat format);

// What a format is written with when nobody chose its values (range saves,
// the command line): the dialog's starting values, except that JPEG takes
// libjpeg's own defaults, quality 75 in YCbCr, where the dialog starts from a
// four-component YCbCrK file at quality 50.
SaveParams WriterDefaults(OutputFormat format);

// Throws rw::Error naming the parameter when a Number or Choice value of
// `format` lies outside its declared range.
void CheckSaveParams(OutputFormat format, const SaveParams& params);

}  // namespace rw
