#include "dialog/driver.h"

#include "core/decibels.h"
#include "dialog/design_summary.h"
#include "dialog/sweep.h"
#include "dialog/unit_choice.h"
#include "dialog/yes_no.h"
#include "textio/free_form_input.h"
#include "textio/run_end.h"

namespace kalven::dialog {
namespace {

using namespace textio;

constexpr int32_t kStopChoice = 0;

constexpr LayoutItem kTitle[] = {slash, lit(" Design of Pyramidal Horn w. Near-Equal BW")};
constexpr LayoutItem kFilePrompt[] = {lit(" Enter output file "), dollar};
constexpr LayoutItem kUnitsPrompt[] = {lit(" Enter units: 1 cm, 2 inches "), dollar};
constexpr LayoutItem kWaveguidePrompt[] = {lit(" Enter Waveguide Width, Height (0 Terminates) "), dollar};
constexpr LayoutItem kFrequencyPrompt[] = {lit(" Enter Freq(GHz), Gain (dB) (0 Terminates) "), dollar};
constexpr LayoutItem kPhaseErrorPrompt[] = {lit(" Enter S for E Plane, H Plane (0 Terminates) "),
                                            lit("(0.26,0.4 opt) "), dollar};
constexpr LayoutItem kFixerPrompt[] = {lit(" Enter Type Length Fixer: 1 E Plane, 2 H Plane "), dollar};

// The console and report of the run and every answer of it. The answers
// start at zero and keep their values between questions: an answer that
// gives a target no value leaves it as it was.
struct Dialog {
  Console& console;
  Report& report;
  int32_t unit_choice = 0;
  float guide_width = 0.0f;   // inches
  float guide_height = 0.0f;  // inches
  float frequency_ghz = 0.0f;
  float gain_goal_db = 0.0f;
  float gain_goal_ratio = 0.0f;
  float se = 0.0f;
  float sh = 0.0f;
  int32_t length_fixer = 0;
  HornDesign design{};  // the latest design, lengths in inches
  SweepState sweep;
};

// Sizes a horn for the current answers, shows it and, on a yes, sweeps it.
void design_and_offer_sweep(Dialog& dialog, const UnitChoice& unit) {
  write_console(dialog.console, kFixerPrompt);
  read_console_values(dialog.console, {&dialog.length_fixer});
  const DesignGoal goal{dialog.gain_goal_ratio, dialog.guide_width, dialog.guide_height,
                        dialog.frequency_ghz,   dialog.se,          dialog.sh};
  dialog.design = size_horn(goal, dialog.length_fixer, dialog.design);
  const float actual_gain_db = power_ratio_to_db_six_digits(dialog.design.gain_ratio);
  write_design_summary(dialog.console.output, dialog.design, actual_gain_db, unit);
  if (NYES(dialog.console) != kYes) return;
  run_sweeps(dialog.console, dialog.report, dialog.sweep,
             ReportedDesign{dialog.frequency_ghz, dialog.gain_goal_db, &unit, dialog.se, dialog.sh,
                            dialog.length_fixer, dialog.guide_width, dialog.guide_height, dialog.design});
}

// Phase-error targets, one design each, until SE * SH <= 0.
void phase_error_questions(Dialog& dialog, const UnitChoice& unit) {
  for (;;) {
    write_console(dialog.console, kPhaseErrorPrompt);
    read_console_values(dialog.console, {&dialog.se, &dialog.sh});
    if (dialog.se * dialog.sh <= 0.0f) return;
    design_and_offer_sweep(dialog, unit);
  }
}

// Frequency and gain goal, until a frequency <= 0.
void frequency_questions(Dialog& dialog, const UnitChoice& unit) {
  for (;;) {
    write_console(dialog.console, kFrequencyPrompt);
    read_console_values(dialog.console, {&dialog.frequency_ghz, &dialog.gain_goal_db});
    if (dialog.frequency_ghz <= 0.0f) return;
    dialog.gain_goal_ratio = db_to_power_ratio(dialog.gain_goal_db);
    phase_error_questions(dialog, unit);
  }
}

}  // namespace

void run(Console& console, Report& report) {
  write_console(console, kTitle);
  write_console(console, kFilePrompt);
  report.open(read_console_text(console, kReportNameWidth), console);
  Dialog dialog{.console = console, .report = report, .sweep = {}};
  for (;;) {
    write_console(console, kUnitsPrompt);
    read_console_values(console, {&dialog.unit_choice});
    if (dialog.unit_choice == kStopChoice) stop();
    const UnitChoice* unit = unit_choice(dialog.unit_choice);
    if (unit == nullptr) continue;  // neither centimetres nor inches: ask again
    write_console(console, kWaveguidePrompt);
    read_console_values(console, {&dialog.guide_width, &dialog.guide_height});
    dialog.guide_width = to_inches(dialog.guide_width, unit->unit);
    dialog.guide_height = to_inches(dialog.guide_height, unit->unit);
    if (dialog.guide_width <= 0.0f) stop();
    frequency_questions(dialog, *unit);
  }
}

}  // namespace kalven::dialog
