// kalven-kit as its users run it: its numbers against the kalven dialog's
// for the same inputs, its golden outputs, its errors on bad input, and the
// README's examples.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kit/document.h"
#include "kit_run.h"
#include "textio/fixed_field.h"

namespace kalven::kit {
namespace {

namespace fs = std::filesystem;
using program_test::Outcome;
using program_test::ProgramRun;
using program_test::read_file;
using program_test::run_kit;
using program_test::TempFolder;
using program_test::write_file;


// Splits at runs of white space by stream extraction, so column padding disappears and the
// carriage return that ends a report line never sticks to the last token. An empty or blank line
// gives an empty vector, which is why callers check the size or use at().
std::vector<std::string> tokens_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> tokens;
  for (std::string token; in >> token;) tokens.push_back(token);
  return tokens;
}

// The numbers of kalven's console line that begins with `label`.
std::vector<std::string> numbers_after(const std::string& out, const std::string& label) {
  // Takes the first line that starts with the label and ignores later ones. Words of the label and
  // unit names are dropped because a token is kept only when it starts with a digit or a minus
  // sign; a number printed without its leading zero, such as .5, would be dropped too.
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test: a label that appears further along, or is indented, does not count.
    if (line.rfind(label, 0) != 0) continue;
    std::vector<std::string> numbers;
    for (const std::string& token : tokens_of(line))
      if (!token.empty() && (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-')) numbers.push_back(token);
    return numbers;
  }
  // No line with this label gives an empty list. The comparison with the expected numbers then
  // fails and shows what was missing, rather than the test stopping on an exception.
  return {};
}

// Renders a JSON number as the dialog prints it, so the two programs can be compared as text. The
// value is narrowed to float first, then rounded to the given decimals, and tokens_of strips the
// padding that fills the width. With 7 and 2, a gain of 20 becomes "20.00". A blank rendering
// would make at(0) throw.
std::string field(const Json& value, int width, int decimals) {
  const std::string text = textio::render_real(value.get<float>(), width, decimals);
  return tokens_of(text).at(0);
}

// Everything is kept as text because the same characters go to both programs, typed into the
// dialog and passed as flags. Converting to numbers here could let a formatting difference pass
// for a numeric one.
struct ParityCase {
  std::string unit;          // "in" or "cm"
  std::string guide_width, guide_height;
  std::string frequency, gain, se, sh;
  // Selects which length fixer both programs use: "e" is answer 1 in the dialog, anything else is
  // answer 2, while the kit takes the letter itself.
  std::string fix;           // "e" or "h"
};

// Designs across units, guides, goals, phase errors and both length fixers.
const ParityCase kParityCases[] = {
    {"in", "0.9", "0.4", "12", "20", "0.26", "0.4", "e"},
    {"cm", "2.286", "1.016", "12", "20", "0.26", "0.4", "h"},
    {"in", "0.9", "0.4", "9.5", "17.5", "0.2", "0.35", "e"},
    {"in", "1.872", "0.872", "5.5", "22", "0.3", "0.5", "h"},
    {"cm", "1.067", "0.432", "24", "25", "0.25", "0.375", "e"},
    {"in", "0.28", "0.14", "35", "15", "0.1", "0.2", "h"},
};

// Each case runs the dialog from a file of typed answers and the kit from flags, then compares the
// design from the dialog's console lines and the sweep from its report file. The kit's JSON is
// rendered with the dialog's widths and decimals, so a difference counts once it reaches the last
// printed digit.
TEST(KitParity, DesignAndSweepAreTheDialogsNumbersBitForBit) {
  for (const ParityCase& c : kParityCases) {
    SCOPED_TRACE(c.guide_width + "x" + c.guide_height + c.unit + " " + c.frequency + " GHz " + c.gain + " dB fix " + c.fix);
    TempFolder folder;
    // The band: from the design frequency up by 0.5 GHz steps over 2 GHz.
    const float f = std::stof(c.frequency);
    // The stop is computed as a float and printed with the stream's default six digits, which is
    // exact for these inputs: 12 gives "12 14 0.5" and 9.5 gives "9.5 11.5 0.5". With both ends
    // included that is five rows a case.
    std::ostringstream band;
    band << c.frequency << " " << f + 2.0f << " 0.5";
    // One line for each answer, in the order the dialog asks: report name, units (1 cm, 2 inches),
    // guide, frequency with gain, the two phase errors, the length fixer, then y and the band for
    // the frequency response. Leaving one out would shift every later answer to the wrong
    // question.
    write_file(folder.path() / "typed", "horn.txt\n" + std::string(c.unit == "cm" ? "1" : "2") + "\n" + c.guide_width +
                                            " " + c.guide_height + "\n" + c.frequency + " " + c.gain + "\n" + c.se +
                                            " " + c.sh + "\n" + (c.fix == "e" ? "1" : "2") + "\ny\n" + band.str() +
                                            "\nn\n0 0\n0 0\n0\n");
    const Outcome kalven = program_test::run_program(
        ProgramRun{.binary = KALVEN_BINARY, .folder = folder.path(), .input = folder.path() / "typed"});
    ASSERT_EQ(kalven.status, 0) << kalven.err;

    // The same band as typed into the dialog, in the start:stop:step form of the kit's flag. Both
    // are built from the same two values, so they must be changed together or the row counts part.
    std::ostringstream band_flag;
    band_flag << c.frequency << ":" << f + 2.0f << ":0.5";
    const Outcome kit = run_kit({"sweep", "--guide", c.guide_width + "x" + c.guide_height + c.unit, "--freq",
                                 c.frequency, "--gain", c.gain, "--se", c.se, "--sh", c.sh, "--fix", c.fix, "--units",
                                 c.unit, "--band", band_flag.str(), "--format", "json"},
                                folder.path());
    ASSERT_EQ(kit.status, 0) << kit.err;
    const Json document = Json::parse(kit.out);
    const Json& design = document.at("design");
    // Length members carry their unit in the name, so a cm case reads aperture_width_cm and an in
    // case aperture_width_in. Asking for the wrong unit makes at() throw instead of comparing
    // converted numbers.
    const std::string u = "_" + c.unit;
    EXPECT_EQ(numbers_after(kalven.out, "Actual Gain"), (std::vector{field(design.at("gain_dB"), 7, 2)}));
    // The dialog prints two lengths on this line, width before height, and both must match. The
    // lists are compared whole, so an extra or missing number on the line fails as well.
    EXPECT_EQ(numbers_after(kalven.out, "Aperture Width"),
              (std::vector{field(design.at("aperture_width" + u), 8, 3), field(design.at("aperture_height" + u), 8, 3)}));
    EXPECT_EQ(numbers_after(kalven.out, "Axial  Length"), (std::vector{field(design.at("axial_length" + u), 8, 3)}));
    EXPECT_EQ(numbers_after(kalven.out, "Plate  Length"),
              (std::vector{field(design.at("e_sidewall_length" + u), 8, 3), field(design.at("h_sidewall_length" + u), 8, 3)}));
    // The dialog's line begins with the H-plane radius, so the expected pair is H before E, the
    // reverse of the sidewall lengths just above.
    EXPECT_EQ(numbers_after(kalven.out, "H Plane Radius"),
              (std::vector{field(design.at("h_slant_radius" + u), 8, 3), field(design.at("e_slant_radius" + u), 8, 3)}));

    // The rows: kalven's report lines after the table header, field by field.
    std::vector<std::vector<std::string>> report_rows;
    std::istringstream report(read_file(folder.path() / "horn.txt"));
    // Rows are recognised only below the Freq(GHz) header and only when they hold exactly eight
    // tokens. Without the flag, an eight-word line of the design part above the table would be
    // taken for a row; the token count drops the other lines below the header.
    bool in_table = false;
    for (std::string line; std::getline(report, line);) {
      if (line.find("Freq(GHz)") != std::string::npos) in_table = true;
      else if (in_table && tokens_of(line).size() == 8) report_rows.push_back(tokens_of(line));
    }
    const Json& rows = document.at("rows");
    // Stops the case when the counts differ, because the loop below indexes report_rows by the
    // JSON row number and would run past its end.
    ASSERT_EQ(rows.size(), report_rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const Json& row = rows[i];
      // The order is that of the report's columns, not of the JSON members, which are looked up by
      // name. The widths repeat the report's layout but leave no trace after field strips the
      // padding; the decimals are what decide the compared text.
      const std::vector<std::string> expected = {
          field(row.at("frequency_GHz"), 10, 4),         field(row.at("gain_dB"), 7, 2),
          field(row.at("e_3db_beamwidth_deg"), 6, 1),    field(row.at("h_3db_beamwidth_deg"), 6, 1),
          field(row.at("e_10db_beamwidth_deg"), 6, 1),   field(row.at("h_10db_beamwidth_deg"), 6, 1),
          field(row.at("e_phase_centre" + u), 8, 3),     field(row.at("h_phase_centre" + u), 9, 3)};
      EXPECT_EQ(report_rows[i], expected) << "row " << i;
    }
  }
}

// Golden outputs: tests/kit/<case>/args (one argument a line) and the
// expected standard output in tests/kit/<case>/stdout; any other file of the
// case is put in the working folder first.
TEST(KitGolden, OutputsMatchTheirGoldenFiles) {
  for (const auto& entry : fs::directory_iterator(KALVEN_KIT_CASES_DIR)) {
    // Lets other entries lie beside the cases: a plain file or a folder without args is passed
    // over instead of failing the test.
    if (!fs::exists(entry.path() / "args")) continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::vector<std::string> arguments;
    std::istringstream in(read_file(entry.path() / "args"));
    // A line is one argument, blanks included, with no quoting. Because empty lines are skipped, a
    // case cannot pass an empty argument.
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) arguments.push_back(line);
    TempFolder folder;
    // The command runs on copies, so files it writes land in the temporary folder and the case
    // folder stays as it was. Only plain files can be copied this way; a subfolder in a case would
    // make copy_file throw.
    for (const auto& file : fs::directory_iterator(entry.path()))
      if (file.path().filename() != "args" && file.path().filename() != "stdout")
        fs::copy_file(file.path(), folder.path() / file.path().filename());
    const Outcome outcome = run_kit(arguments, folder.path());
    // Being set at all, even to an empty value, makes the variable rewrite the golden file before
    // the comparison below, which then holds by construction. The exit status is still checked,
    // but by then a failed run has already replaced the file, so look at the difference before
    // keeping it.
    if (std::getenv("KALVEN_UPDATE_SESSIONS") != nullptr) write_file(entry.path() / "stdout", outcome.out);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, read_file(entry.path() / "stdout"));
  }
}

// Runs a table of refused commands in one shared folder. The statuses follow a pattern a new case
// should keep: 2 for a bad command line or a horn that cannot be built, 3 for a goal no horn
// reaches, 4 for files that cannot be read or written, 5 for a frequency below the guide's cutoff.
TEST(KitErrors, BadFlagsValuesAndFilesGiveOneLineAndTheirStatus) {
  TempFolder folder;
  write_file(folder.path() / "notes.txt", "shopping list\n");
  const std::vector<std::string> design = {"design", "--guide", "WR-90", "--freq", "12GHz", "--gain", "20"};
  const auto design_flags = [](std::string command) {
    return std::vector<std::string>{command, "--guide", "WR-90", "--freq", "12GHz", "--gain", "20"};
  };
  const std::vector<std::string> build = design_flags("build");
  // The README's horn with an E-plane slant radius under half its height: no reader of a report refuses it.
  std::string apexless = read_file(std::filesystem::path(KALVEN_KIT_CASES_DIR) / "sweep-report-json" / "horn.txt");
  // Both texts are 16 characters long, so the report's columns do not move. The new radius of
  // 1.500 in is 38.1 mm, just under half the 79.426 mm aperture height, 39.713 mm. If the sample
  // report changes and the text is not found, replace throws and the test stops here rather than
  // testing an unaltered horn.
  apexless.replace(apexless.find("E Plane:   6.019"), 16, "E Plane:   1.500");
  write_file(folder.path() / "apexless.txt", apexless);
  // The base list is taken by value, so appending flags leaves design and build unchanged for the
  // cases that follow.
  const auto with = [&](std::vector<std::string> base, std::vector<std::string> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
  };
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;  // part of the one stderr line
  };
  // Some rows also pin the order of the checks. The band 14:10:1 with notes.txt expects status 2,
  // not 4, so the band is judged before the report is opened; likewise flags that do not suit a
  // report are refused before its contents are read. Reordering the checks in the program would
  // change these statuses.
  const Case cases[] = {
      {{}, 2, "A subcommand is required"},
      {{"design", "--guide", "WR-90"}, 2, "--freq is required"},
      {with(design, {"--bogus"}), 2, "--bogus"},
      {{"design", "--guide", "WR-91", "--freq", "12", "--gain", "20"}, 2, "neither a standard waveguide"},
      {{"design", "--guide", "WR-90", "--freq", "twelve", "--gain", "20"}, 2, "'twelve' is not a frequency"},
      {{"design", "--guide", "WR-90", "--freq", "-12", "--gain", "20"}, 2, "not a positive frequency"},
      {{"design", "--guide", "WR-90", "--freq", "12", "--gain", "0"}, 2, "--gain: 0 dB is too low: the gain goal must be positive"},
      {with(design, {"--se", "0"}), 2, "phase-error targets must be positive"},
      {with(design, {"--units", "furlong"}), 2, "--units"},
      {with(design, {"--format", "xml"}), 2, "--format"},
      {{"design", "--guide", "WR-90", "--freq", "12", "--gain", "5"}, 3, "no horn reaches this goal (design_horn: square root of a negative number)"},
      {{"design", "--guide", "WR-90", "--freq", "6", "--gain", "20"}, 5, "below the TE-10 cutoff of the feed guide"},
      {{"sweep", "--from-report", "missing.txt", "--band", "10:14:1"}, 4, "cannot read 'missing.txt'"},
      {{"sweep", "--from-report", "notes.txt", "--band", "10:14:1"}, 4, "notes.txt:1: expected the report banner"},
      {{"sweep", "--from-report", "notes.txt", "--band", "14:10:1"}, 2, "the stop lies below the start"},
      {with(design, {"-o", "no/such/folder/out.json"}), 4, "cannot write 'no/such/folder/out.json'"},
      {{"analyse", "--aperture", "4x3in", "--guide", "WR-90", "--freq", "12"}, 2, "give the flare by --length"},
      // Names: the nearest real one is offered; an unknown flag comes before a missing required one.
      {{"desing", "--guide", "WR-90"}, 2, "unknown subcommand 'desing'; did you mean 'design'?"},
      {{"plot", "swep", "-o", "x.svg"}, 2, "unknown subcommand 'swep' of plot; did you mean 'sweep'?"},
      {{"design", "--bogus"}, 2, "unknown option '--bogus' of design"},
      {{"sweep", "--guide", "WR-90", "--bnad", "10:14:1"}, 2, "unknown option '--bnad' of sweep; did you mean '--band'?"},
      // Values out of range, said of the value.
      {{"design", "--guide", "WR-90", "--freq", "12000", "--gain", "20"}, 2, "'12000' is too high: above 1000 GHz, beyond every standard waveguide's band; did you mean 12000 MHz?"},
      {{"design", "--guide", "WR-90", "--freq", "12", "--gain", "200"}, 2, "--gain: 200 dB is too high (at most 50 dB)"},
      {{"design", "--guide", "1e30x1mm", "--freq", "12", "--gain", "20"}, 2, "--guide: '1e30x1mm' is too large"},
      {{"sweep", "--guide", "WR-90", "--freq", "12", "--gain", "20", "--band", "10:14:1e-30"}, 2, "below the resolution of single-precision frequencies"},
      {{"sweep", "--guide", "WR-90", "--freq", "12", "--gain", "20", "--band", "10:1e30:1"}, 2, "more than a band can count"},
      {with(build, {"--sheet", "1e30", "-o", "horn.pdf"}), 2, "--sheet: '1e30' is too thick (at most 50 mm)"},
      {with(build, {"--wall", "1e30", "-o", "horn.stl"}), 2, "--wall: '1e30' is too thick (at most 50 mm)"},
      {with(build, {"--throat-section", "1e6mm", "-o", "horn.pdf"}), 2,
       "--throat-section: '1e6mm' is longer than the horn or ten guide widths (at most 228.6 mm here)"},
      // Options that cannot apply together.
      {with(design_flags("sweep"), {"--length", "5in", "--band", "10:14:1"}), 2, "--length: does not apply to a design"},
      {{"sweep", "--from-report", "notes.txt", "--se", "0.3", "--band", "10:14:1"}, 2, "--se: does not apply to a horn from a report"},
      {{"pattern", "--from-report", "notes.txt", "--fix", "h"}, 2, "--fix: does not apply to a horn from a report"},
      {{"pattern", "--from-report", "notes.txt", "--e-radius", "5in"}, 2, "--e-radius: does not apply to a horn from a report"},
      {{"plot", "horn", "--aperture", "116x79mm", "--guide", "WR-90", "--length", "128mm", "--sh", "0.3", "-o", "h.svg"}, 2,
       "--sh: does not apply to a horn by its dimensions"},
      {with(build, {"--wall", "3mm", "-o", "horn.svg"}), 2, "--wall: a cut sheet has no wall thickness"},
      {with(build, {"--sheet", "1mm", "-o", "horn.stl"}), 2, "--sheet: a printed body (STL, OpenSCAD) is not cut from sheet"},
      {with(build, {"--tabs", "-o", "horn.scad"}), 2, "--tabs: a printed body"},
      {with(build, {"--units", "cm", "-o", "horn.pdf"}), 2, "--units: cut sheets are labelled in mm or in, not cm"},
      // build, plot and pattern refuse as the others do.
      {{"build", "--guide", "WR-90", "--freq", "6", "--gain", "20", "-o", "horn.stl"}, 5, "below the TE-10 cutoff"},
      {{"plot", "horn", "--aperture", "116x79mm", "--guide", "WR-90", "--h-radius", "170mm", "--e-radius", "60mm", "-o", "horn.svg"}, 2,
       "cannot build this horn: the throat does not fit"},
      {{"build", "--aperture", "116x79mm", "--guide", "WR-90", "--h-radius", "170mm", "--e-radius", "60mm", "-o", "horn.stl"}, 2,
       "cannot build this horn: the throat does not fit"},
      {{"sweep", "--from-report", "apexless.txt", "--band", "11:13:1", "--model", "spherical"}, 2,
       "cannot build this horn: the E-plane slant radius (38.100 mm) is under half the aperture it flares to "
       "(79.426 mm): its walls meet no apex"},
      {{"plot", "sweep", "--guide", "WR-90", "--freq", "12", "--gain", "20", "--band", "5:14:1", "-o", "s.svg"}, 5, "below the TE-10 cutoff"},
      {{"plot", "pattern", "--aperture", "116x79mm", "--guide", "WR-90", "--length", "128mm", "-o", "p.svg"}, 2, "give the frequency by --freq"},
      {{"pattern", "--guide", "WR-90", "--freq", "6", "--gain", "20"}, 5, "below the TE-10 cutoff"},
      {with(design_flags("pattern"), {"--step", "0"}), 2, "--from, --to, --step"},
      {{"pattern", "--aperture", "20x30mm", "--guide", "WR-90", "--h-radius", "50mm", "--e-radius", "50mm", "--freq", "12"}, 2,
       "cannot build this horn: the aperture (20.000 x 30.000 mm) is narrower than the guide (22.860 x 10.160 mm)"},
      // Gain models.
      {{"sweep", "--guide", "WR-90", "--freq", "12", "--gain", "20", "--band", "12:12:1", "--model", "exact"}, 2,
       "--model: no model named 'exact'; the models are classical, spherical, range, diffraction"},
      {{"sweep", "--guide", "WR-90", "--freq", "12", "--gain", "20", "--band", "12:12:1", "--model", "range"}, 2,
       "--range: the range model needs a distance"},
      // simulate checks its models before the solver runs.
      {with(design_flags("simulate"), {"--band", "10:14:1", "--model", "classical,spherical,classical"}), 2,
       "--model: classical is named twice"},
      {with(design_flags("simulate"), {"--band", "10:14:1", "--range", "3m"}), 2,
       "--range: the range model needs a distance, and only it takes one"},
      {{"pattern", "--guide", "WR-90", "--freq", "12", "--gain", "20", "--range", "2000mm"}, 2,
       "--range: the range model needs a distance, and only it takes one"},
      {with(design, {"--model", "range"}), 2, "--model: range not in"},
  };
  // The checks inside are EXPECTs so that one wrong case does not hide the rest, and the trace
  // prints the joined command line to say which case failed.
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& argument : c.arguments) joined += argument + " ";
    SCOPED_TRACE(joined);
    const Outcome outcome = run_kit(c.arguments, folder.path());
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    // Exactly one line feed means one complete line: neither a message without its line end nor a
    // usage text printed after it would pass.
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
  // No output file, whole or partial, is left by a failed command.
  EXPECT_FALSE(fs::exists(folder.path() / "out.json"));
  // Many refused cases name an output such as horn.stl, horn.pdf or x.svg. Listing what remains in
  // the folder catches any of them, including a temporary file under another name, which checks
  // for single names would miss.
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder.path()))
    if (entry.path().filename() != ".stdout" && entry.path().filename() != ".stderr")  // the harness's captures
      files.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before being compared with a
  // fixed list.
  std::ranges::sort(files);
  EXPECT_EQ(files, (std::vector<std::string>{"apexless.txt", "notes.txt"}));
}

// One frequency whose beamwidths fail must cost only those cells: the run succeeds, the other rows
// stay full, and the warning names the frequency. The band 11:13:1 puts the failing 12 GHz in the
// middle, at row 1, with a good row on either side.
TEST(KitPartial, ABandWithAFrequencyThatCannotBeComputedGivesEveryRow) {
  TempFolder folder;
  // The 13 dB WR-90 horn designs at 12 GHz, but its beamwidths there meet a math error.
  const std::vector<std::string> sweep = {"sweep", "--guide", "WR-90", "--freq", "12", "--gain", "13", "--band", "11:13:1"};
  std::vector<std::string> json_arguments = sweep, csv_arguments = sweep, text_arguments = sweep;
  json_arguments.insert(json_arguments.end(), {"--format", "json"});
  csv_arguments.insert(csv_arguments.end(), {"--format", "csv"});
  const Outcome json = run_kit(json_arguments, folder.path());
  const Outcome csv = run_kit(csv_arguments, folder.path());
  const Outcome text = run_kit(text_arguments, folder.path());
  for (const Outcome* outcome : {&json, &csv, &text}) ASSERT_EQ(outcome->status, 0) << outcome->err;
  const Json rows = Json::parse(json.out).at("rows");
  ASSERT_EQ(rows.size(), 3u);
  // A value that could not be computed is written as null with its member still present, so a
  // reader finds the same members in each row. The gain of the same row is still a number because
  // only the beamwidths failed.
  EXPECT_TRUE(rows[1].at("e_3db_beamwidth_deg").is_null());
  EXPECT_TRUE(rows[1].at("h_10db_beamwidth_deg").is_null());
  EXPECT_TRUE(rows[1].at("gain_dB").is_number_float());
  EXPECT_TRUE(rows[0].at("e_3db_beamwidth_deg").is_number_float());
  const std::string warning =
      "the beamwidths could not be computed at 12.000 GHz (horn_beamwidths: square root of a negative number)";
  // JSON and text carry the warning inside the document on standard output. CSV has no place for
  // it without spoiling the table, so there it must appear on standard error.
  EXPECT_NE(json.out.find(warning), std::string::npos);
  EXPECT_NE(text.out.find(warning), std::string::npos);
  EXPECT_NE(csv.err.find(warning), std::string::npos);
  // CSV leaves the cells empty; text leaves the columns blank.
  std::istringstream lines(csv.out);
  std::vector<std::string> csv_rows;
  for (std::string line; std::getline(lines, line);) csv_rows.push_back(line);
  // One header line and three rows, which makes csv_rows[2] the 12 GHz row, one further along than
  // in the JSON.
  ASSERT_EQ(csv_rows.size(), 4u);
  // Four commas in a row need at least three empty cells side by side, so the beamwidth columns
  // are kept empty rather than removed, and the cells after them stay under their headings.
  EXPECT_NE(csv_rows[2].find(",,,,"), std::string::npos) << csv_rows[2];
  // The frequency cell is "12" with no decimals, since CSV writes an integral float without a
  // trailing ".0".
  EXPECT_EQ(csv_rows[2].rfind("12,", 0), 0u);
  // design warns of the same at its own frequency.
  const Outcome design = run_kit({"design", "--guide", "WR-90", "--freq", "12", "--gain", "13"}, folder.path());
  EXPECT_EQ(design.status, 0);
  EXPECT_NE(design.out.find(warning), std::string::npos);
}

// Collects every number of the rows from both formats as written text and compares the two lists
// in order. Parsing the JSON would hide the very thing under test, the digits, so its lines are
// picked apart by hand.
TEST(KitPartial, JsonAndCsvWriteEveryFloatWithTheSameShortestDigits) {
  TempFolder folder;
  const std::vector<std::string> sweep = {"sweep", "--guide", "WR-62", "--freq", "15", "--gain", "22", "--band", "12:18:0.25"};
  std::vector<std::string> json_arguments = sweep, csv_arguments = sweep;
  json_arguments.insert(json_arguments.end(), {"--format", "json"});
  csv_arguments.insert(csv_arguments.end(), {"--format", "csv"});
  const Outcome json = run_kit(json_arguments, folder.path());
  const Outcome csv = run_kit(csv_arguments, folder.path());
  ASSERT_EQ(json.status, 0);
  ASSERT_EQ(csv.status, 0);
  // The numbers of the JSON rows as written (".0" after an integral one aside), in order.
  std::vector<std::string> json_numbers;
  // Cuts out the text between the "rows" and "warnings" keys. This relies on the document writing
  // the warnings after the rows; swapping them would break the cut.
  const std::string rows_text = json.out.substr(json.out.find("\"rows\""), json.out.find("\"warnings\"") - json.out.find("\"rows\""));
  std::istringstream row_lines(rows_text);
  for (std::string line; std::getline(row_lines, line);) {
    const size_t colon = line.find("\": ");
    // Keeps only lines of the form "name": number. Closing brackets have no such colon, and lines
    // that open an object or a list are skipped by their bracket, so this depends on the document
    // having one member a line.
    if (colon == std::string::npos || line.find('{') != std::string::npos || line.find('[') != std::string::npos) continue;
    std::string text = line.substr(colon + 3);
    if (!text.empty() && text.back() == ',') text.pop_back();
    // JSON marks an integral float with ".0" and CSV does not, so 12.0 is shortened to 12 before
    // comparing. A value such as 12.05 does not end in ".0" and is left alone.
    if (text.size() > 2 && text.substr(text.size() - 2) == ".0") text.resize(text.size() - 2);
    json_numbers.push_back(text);
  }
  std::vector<std::string> csv_numbers;
  std::istringstream lines(csv.out.substr(csv.out.find('\n') + 1));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) csv_numbers.push_back(cell);
  }
  // From 12 to 18 GHz by 0.25 is 24 steps, so 25 rows, with eight numbers each. Checking the count
  // first keeps two equally empty lists from passing as equal.
  ASSERT_EQ(json_numbers.size(), 25u * 8u);
  EXPECT_EQ(json_numbers, csv_numbers);
  // Each is the shortest text that reads back as its float.
  for (const std::string& text : csv_numbers) EXPECT_EQ(shortest_text(std::stof(text)), text);
}

// A band of 4 GHz in steps of 0.0001 is 40000 steps, so 40001 rows with both ends included.
// Json::parse throws on a document that is cut short or badly joined, so parsing the file is
// itself a check of the streamed text.
TEST(KitStreaming, ALargeBandStreamsAsOneValidJsonDocument) {
  TempFolder folder;
  const Outcome outcome = run_kit({"sweep", "--guide", "WR-90", "--freq", "12", "--gain", "20", "--band", "10:14:0.0001",
                                   "--format", "json", "-o", "big.json"},
                                  folder.path());
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const Json document = Json::parse(read_file(folder.path() / "big.json"));
  EXPECT_EQ(document.at("rows").size(), 40001u);
  // The warnings come after a very long list of rows; finding the expected code in the last of
  // them shows that the end of the document was written too.
  EXPECT_EQ(document.at("warnings").back().at("code"), "far-field-distance");
}

TEST(KitOptions, FreqWithAReportIsTheFrequencyToWorkAtAndVersionPrintsTheVersion) {
  TempFolder folder;
  // The report kalven wrote of the 20 dB WR-90 horn at 12 GHz.
  fs::copy_file(fs::path(KALVEN_KIT_CASES_DIR) / "sweep-report-json" / "horn.txt", folder.path() / "horn.txt");
  // The report was made at 12 GHz, so a pattern at 10 GHz proves that the flag overrides the
  // report's own frequency. Both 10 and 12 are exact in float, which allows the plain equality
  // below.
  const Outcome at_ten = run_kit({"pattern", "--from-report", "horn.txt", "--freq", "10", "--format", "json"}, folder.path());
  ASSERT_EQ(at_ten.status, 0) << at_ten.err;
  EXPECT_EQ(Json::parse(at_ten.out).at("pattern").at("frequency_GHz").get<float>(), 10.0f);
  const Outcome drawn = run_kit({"plot", "horn", "--from-report", "horn.txt", "--freq", "13.5", "-o", "horn.svg"}, folder.path());
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  // Figures show their warnings on standard error, as the documents do; the horn is
  // assessed at the --freq given (TE-20 propagates above 13.11 GHz, not at the report's 12 GHz).
  EXPECT_NE(drawn.err.find("kalven-kit: warning: the feed guide is overmoded"), std::string::npos) << drawn.err;
  const Outcome built = run_kit({"build", "--from-report", "horn.txt", "--freq", "13.5", "-o", "horn.stl"}, folder.path());
  ASSERT_EQ(built.status, 0) << built.err;
  // build's summary on standard output carries them.
  EXPECT_NE(built.out.find("warning: the feed guide is overmoded"), std::string::npos) << built.out;

  const Outcome version = run_kit({"--version"}, folder.path());
  EXPECT_EQ(version.status, 0);
  // Only the program's name and the blank after it are compared, so a new version number does not
  // break the test.
  EXPECT_EQ(version.out.rfind("kalven-kit ", 0), 0u);
}

// Gives the same kind of horn once by its length and once by its two slant radii. In each case the
// inputs must name what was typed and must not contain the other description, which could be taken
// for something the user had given.
TEST(KitOptions, AHornByItsDimensionsNamesItsWholeFlareInTheInputs) {
  // The aperture alone does not make the horn: a document must also say the
  // flare it was given (simulate writes no design member of its own).
  TempFolder folder;
  const Outcome by_length = run_kit({"analyse", "--aperture", "116x79mm", "--guide", "WR-90", "--length", "128mm",
                                     "--band", "12:12:1", "--format", "json"},
                                    folder.path());
  ASSERT_EQ(by_length.status, 0) << by_length.err;
  const Json length_inputs = Json::parse(by_length.out).at("inputs");
  EXPECT_FLOAT_EQ(length_inputs.at("length_mm").get<float>(), 128.0f);
  EXPECT_FALSE(length_inputs.contains("h_radius_mm"));

  const Outcome by_radii = run_kit({"analyse", "--aperture", "4.595x3.127in", "--guide", "WR-90", "--h-radius",
                                    "6.709in", "--e-radius", "6.019in", "--band", "12:12:1", "--format", "json",
                                    "--units", "in"},
                                   folder.path());
  ASSERT_EQ(by_radii.status, 0) << by_radii.err;
  const Json radii_inputs = Json::parse(by_radii.out).at("inputs");
  // The member names follow --units, here inches. EXPECT_FLOAT_EQ allows four units in the last
  // place, leaving room for the rounding of a unit conversion.
  EXPECT_FLOAT_EQ(radii_inputs.at("h_radius_in").get<float>(), 6.709f);
  EXPECT_FLOAT_EQ(radii_inputs.at("e_radius_in").get<float>(), 6.019f);
  EXPECT_FALSE(radii_inputs.contains("length_in"));
}

TEST(KitOutputFile, AppearsWholeAndReplacesAnOldOne) {
  TempFolder folder;
  // The old content is shorter than the new and differs from its first character, so the checks on
  // the beginning and on the line count below would both notice a file that was appended to or
  // left alone.
  write_file(folder.path() / "horn.csv", "old\n");
  const Outcome outcome = run_kit({"design", "--guide", "WR-90", "--freq", "12", "--gain", "20", "--format", "csv",
                                   "-o", "horn.csv"},
                                  folder.path());
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string csv = read_file(folder.path() / "horn.csv");
  EXPECT_EQ(csv.substr(0, 30), "aperture_width_mm,aperture_hei");
  // Two line ends are the heading and the single row of a design. A warning written into the file,
  // or the old line left behind, would make three.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2);
  // With CSV the warnings go to standard error.
  EXPECT_NE(outcome.err.find("kalven-kit: warning: the E-plane phase error"), std::string::npos);
}

// Runs the same sweep with and without extra models, then a sweep with classical left out, then a
// pattern. Together they pin that models add members without touching existing ones, and that the
// classical set appears only when it is listed or no model is named.
TEST(KitModels, EachModelAddsItsColumnSetAndTheClassicalOnesStayBitForBit) {
  TempFolder folder;
  const std::vector<std::string> sweep = {"sweep", "--guide", "WR-90", "--freq", "12GHz", "--gain", "20",
                                          "--band", "10:14:1", "--format", "json"};
  std::vector<std::string> with_models = sweep;
  with_models.insert(with_models.end(), {"--model", "classical,diffraction,range", "--range", "3000mm"});
  const Outcome plain = run_kit(sweep, folder.path());
  const Outcome models = run_kit(with_models, folder.path());
  ASSERT_EQ(models.status, 0) << models.err;
  const Json plain_rows = Json::parse(plain.out).at("rows");
  const Json model_rows = Json::parse(models.out).at("rows");
  ASSERT_EQ(model_rows.size(), 5u);
  for (size_t i = 0; i < model_rows.size(); ++i) {
    // Goes through the members of the plain row, so each must be found in the other row with an
    // equal value. Members the models add are not looked at here, which is what lets the sets
    // grow.
    for (const auto& [key, value] : plain_rows[i].items()) EXPECT_EQ(model_rows[i].at(key), value) << key;
    const float classical = model_rows[i].at("gain_dB").get<float>();
    EXPECT_NEAR(model_rows[i].at("diffraction_gain_dB").get<float>(), classical, 0.3f);
    EXPECT_LT(model_rows[i].at("range_gain_dB").get<float>(), classical);  // 3 m is inside 2 D^2 / lambda
    EXPECT_TRUE(model_rows[i].contains("diffraction_e_10db_beamwidth_deg"));
  }
  // Without classical in the list only the frequency and the chosen sets remain.
  std::vector<std::string> alone(sweep.begin(), sweep.end() - 2);  // without --format json
  // With the trailing format pair removed, this gives the format once, as csv. The heading checked
  // below starts with the frequency and goes straight on to the spherical columns, without gain_dB
  // or phase centres.
  alone.insert(alone.end(), {"--model", "spherical", "--format", "csv"});
  const Outcome csv = run_kit(alone, folder.path());
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
            "frequency_GHz,spherical_gain_dB,spherical_e_3db_beamwidth_deg,spherical_h_3db_beamwidth_deg,"
            "spherical_e_10db_beamwidth_deg,spherical_h_10db_beamwidth_deg");
  // A pattern carries each model's boresight figures and its cuts beside the classical ones.
  const Outcome pattern = run_kit({"pattern", "--guide", "WR-90", "--freq", "12GHz", "--gain", "20", "--step", "10",
                                   "--model", "classical,diffraction", "--format", "json"},
                                  folder.path());
  ASSERT_EQ(pattern.status, 0) << pattern.err;
  const Json table = Json::parse(pattern.out).at("pattern");
  // Two models were asked for but one is listed: classical keeps its own members in the pattern,
  // and the models list holds the others.
  ASSERT_EQ(table.at("models").size(), 1u);
  EXPECT_EQ(table.at("models")[0].at("model"), "diffraction");
  EXPECT_EQ(table.at("models")[0].at("gain_dB"), model_rows[2].at("diffraction_gain_dB"));  // 12 GHz
  // The angles run from -90 by 10 degrees, so 0 degrees lies at index (0 + 90) / 10 = 9. This
  // index must change with --step; the pattern test that steps by 2 uses 45.
  const Json& boresight = table.at("points")[9];
  EXPECT_EQ(boresight.at("angle_deg").get<float>(), 0.0f);
  EXPECT_NEAR(boresight.at("diffraction_e_dB").get<float>(), 0.0f, 1e-4f);
  // Relative levels are 0 dB at boresight, so the absolute level there has to equal the model's
  // gain. The small tolerance admits rounding between the pattern's figure and the sweep's.
  EXPECT_NEAR(boresight.at("diffraction_h_dBi").get<float>(), model_rows[2].at("diffraction_gain_dB").get<float>(), 0.01f);
}

TEST(KitModels, AModelThatCannotTakeTheHornLeavesItsColumnsEmptyWithAWarning) {
  // Each slant radius is half its aperture: the apexes lie on the aperture
  // plane, a horn of no length. The spherical front still has a value there
  // (k |y|), but the diffraction model's sectoral wave carries no power.
  TempFolder folder;
  // The two radii are exactly 4.595 / 2 and 3.127 / 2 inches. Half the aperture is still accepted,
  // whereas a radius under half is refused with status 2 in the error table above, so this case
  // sits right on the boundary.
  const Outcome outcome = run_kit({"sweep", "--guide", "WR-90", "--aperture", "4.595x3.127in", "--h-radius", "2.2975in",
                                   "--e-radius", "1.5635in", "--band", "10:14:1", "--model", "spherical,diffraction",
                                   "--format", "csv"},
                                  folder.path());
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.err.find("kalven-kit: warning: the diffraction model's response could not be computed at 5 "
                             "frequencies from 10.000 to 14.000 GHz (model_response: square root of zero): those "
                             "values are left empty"),
            std::string::npos)
      << outcome.err;
  std::istringstream lines(outcome.out);
  std::string line;
  std::getline(lines, line);
  // Both model names were given without classical, so the spherical gain follows the frequency
  // directly. The cell numbers used below depend on this order.
  EXPECT_EQ(line.find("frequency_GHz,spherical_gain_dB,"), 0u) << line;
  int rows = 0;
  while (std::getline(lines, line)) {
    ++rows;
    // Starts with one empty cell and adds one at each comma, so n commas give n + 1 cells. Reading
    // cells with getline would lose an empty last cell, and the last cells are the ones expected
    // to be empty here.
    std::vector<std::string> cells(1);
    for (const char c : line) {
      if (c == ',') cells.emplace_back();
      else cells.back().push_back(c);
    }
    // One frequency and two sets of five, a gain and four beamwidths each, make 11 cells. Cells 1
    // to 5 are spherical and 6 to 10 diffraction, hence the loop from 6 below.
    ASSERT_EQ(cells.size(), 11u) << line;
    EXPECT_FALSE(cells[1].empty()) << line;  // spherical gain
    for (size_t i = 6; i < cells.size(); ++i) EXPECT_TRUE(cells[i].empty()) << line;
  }
  EXPECT_EQ(rows, 5);
}

// With a model named, the goal applies to that model's gain and not to the classical one. The
// comparisons pin the consequence for this horn: it is wider than the classical design for the
// same goal, its classical gain lies above 20 dB, and the added aperture area is reported as a
// positive percentage.
TEST(KitModels, DesignForAModelMeetsTheGoalOnThatModel) {
  TempFolder folder;
  const Outcome outcome = run_kit({"design", "--guide", "WR-90", "--freq", "12GHz", "--gain", "20", "--model",
                                   "diffraction", "--format", "json"},
                                  folder.path());
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const Json design = Json::parse(outcome.out).at("design");
  EXPECT_EQ(design.at("model"), "diffraction");
  EXPECT_NEAR(design.at("diffraction_gain_dB").get<float>(), 20.0f, 0.005f);
  EXPECT_GT(design.at("gain_dB").get<float>(), 20.0f);  // the classical gain of the larger horn
  EXPECT_GT(design.at("extra_aperture_area_percent").get<float>(), 0.0f);
  EXPECT_GT(design.at("aperture_width_mm").get<float>(), design.at("classical_aperture_width_mm").get<float>());
}

// Computes the same horn as a pattern and as a one-frequency sweep and requires them to agree, so
// the two commands cannot drift apart in their gain or beamwidths.
TEST(KitPattern, BoresightIsTheGainOfTheSweepAndTheCutsAreSymmetric) {
  TempFolder folder;
  const std::vector<std::string> horn = {"--guide", "WR-90", "--freq", "12GHz", "--gain", "20", "--format", "json"};
  std::vector<std::string> pattern = {"pattern", "--step", "2"};
  pattern.insert(pattern.end(), horn.begin(), horn.end());
  std::vector<std::string> sweep = {"sweep", "--band", "12:12:1"};
  sweep.insert(sweep.end(), horn.begin(), horn.end());
  const Outcome cuts = run_kit(pattern, folder.path());
  const Outcome rows = run_kit(sweep, folder.path());
  ASSERT_EQ(cuts.status, 0) << cuts.err;
  ASSERT_EQ(rows.status, 0) << rows.err;
  const Json table = Json::parse(cuts.out).at("pattern");
  const Json row = Json::parse(rows.out).at("rows").at(0);
  const Json& points = table.at("points");
  ASSERT_EQ(points.size(), 91u);  // -90 to 90 by 2
  // Index 45 is (0 + 90) / 2, the middle of the 91 points.
  const Json& boresight = points[45];
  EXPECT_EQ(boresight.at("angle_deg").get<float>(), 0.0f);
  EXPECT_EQ(boresight.at("e_dB").get<float>(), 0.0f);
  // Compared exactly, not within a tolerance: the boresight level must be the very float that the
  // sweep reports as gain, and the E and H cuts must meet in it.
  EXPECT_EQ(boresight.at("e_dBi").get<float>(), row.at("gain_dB").get<float>());
  EXPECT_EQ(boresight.at("h_dBi").get<float>(), boresight.at("e_dBi").get<float>());
  // Pairs each negative angle with its mirror image: 0 with 90 for -90 and 90 degrees, up to 44
  // with 46 for -2 and 2. Index 45 is its own mirror and is left out. The levels must be equal
  // exactly.
  for (size_t i = 0; i < 45; ++i) EXPECT_EQ(points[i].at("h_dB"), points[90 - i].at("h_dB")) << i;
  // The cut's 3 dB beamwidths lie within the tables' accuracy of the sweep's (docs/accuracy.md).
  EXPECT_NEAR(table.at("beamwidths").at("e_3db_beamwidth_deg").get<float>(), row.at("e_3db_beamwidth_deg").get<float>(), 0.05f);
  EXPECT_NEAR(table.at("beamwidths").at("h_3db_beamwidth_deg").get<float>(), row.at("h_3db_beamwidth_deg").get<float>(), 0.05f);
}

TEST(KitPlot, EachFigureOpensInEachFormat) {
  TempFolder folder;
  const std::vector<std::string> horn = {"--guide", "WR-90", "--freq", "12GHz", "--gain", "20"};
  const std::vector<std::vector<std::string>> figures = {
      {"plot", "sweep", "--band", "8:14:0.25"}, {"plot", "pattern"}, {"plot", "horn", "--units", "in"}};
  // Three figures in three formats give nine runs. The second word of the figure names the output
  // file, as in sweep.svg, and the ending alone tells the program which format to write.
  for (const std::vector<std::string>& figure : figures) {
    for (const std::string extension : {"svg", "pdf", "png"}) {
      const std::string file = figure[1] + "." + extension;
      SCOPED_TRACE(file);
      std::vector<std::string> arguments = figure;
      arguments.insert(arguments.end(), horn.begin(), horn.end());
      arguments.insert(arguments.end(), {"-o", file});
      const Outcome outcome = run_kit(arguments, folder.path());
      ASSERT_EQ(outcome.status, 0) << outcome.err;
      const fs::path path = folder.path() / file;
      const std::string bytes = read_file(path);
      if (extension == "pdf") {
        EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
      } else if (extension == "png") {
        // Loading the file through cairo decodes the image, which says more than a look at its
        // first bytes. The surface must be destroyed after the last query, and an image that
        // failed to load may be destroyed in the same way.
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(image), 1584);  // a 792 pt page at 2 pixels a point
        cairo_surface_destroy(image);
      } else {
        // The parser raises an exception on malformed XML, python then ends with a nonzero status,
        // and the comparison with 0 fails. The path is passed as an argument in single quotes, so
        // the folder's name must not contain one.
        EXPECT_EQ(std::system(("/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])\" '" +
                               path.string() + "'").c_str()),
                  0);
      }
    }
  }
  const Outcome wrong = run_kit({"plot", "horn", "--guide", "WR-90", "--freq", "12", "--gain", "20", "-o", "horn.gif"}, folder.path());
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("must end in .svg, .pdf or .png"), std::string::npos);
}

// Builds the same horn in each output format and lets an independent reader open some of the
// results: admesh for the STL and ezdxf for the DXF. Both tools, and python3 at the path used,
// must be installed for this test to pass.
TEST(KitBuild, EachOutputIsWrittenAndReadsBack) {
  TempFolder folder;
  const std::vector<std::string> horn = {"build", "--guide", "WR-90", "--freq", "12GHz", "--gain", "20"};
  for (const std::string extension : {"dxf", "svg", "pdf", "stl", "scad"}) {
    SCOPED_TRACE(extension);
    std::vector<std::string> arguments = horn;
    // A cut sheet takes the sheet's thickness and tabs, a printed body its wall.
    if (extension == "stl" || extension == "scad")
      arguments.insert(arguments.end(), {"--wall", "2mm"});
    else
      arguments.insert(arguments.end(), {"--sheet", "1.6mm", "--tabs"});
    arguments.insert(arguments.end(), {"-o", "horn." + extension});
    const Outcome outcome = run_kit(arguments, folder.path());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_GT(fs::file_size(folder.path() / ("horn." + extension)), 0u);
  }
  const fs::path stl = folder.path() / "horn.stl";
  // Binary STL: an 80-byte header, a triangle count, 50 bytes a triangle.
  const std::string bytes = read_file(stl);
  uint32_t triangles = 0;
  // Copied out with memcpy because the count is raw bytes at offset 80 in a character buffer. STL
  // stores it in little-endian order, so the direct copy assumes a little-endian machine.
  std::memcpy(&triangles, bytes.data() + 80, sizeof triangles);
  // 84 is the 80-byte header plus the 4-byte count. An exact size catches both a wrong count and a
  // body cut short.
  EXPECT_EQ(bytes.size(), 84u + 50u * triangles);
  // The pipe's status is grep's, so 0 means the line was found. One part means that the triangles
  // join into a single body; the spacing in the pattern must match admesh's printed layout
  // exactly.
  EXPECT_EQ(std::system(("admesh '" + stl.string() + "' | grep -q 'Number of parts       :     1'").c_str()), 0);
  // AC1009 is the version mark of DXF R12. A file that cannot be read, a different version or an
  // empty drawing each raise an exception in python, which gives a nonzero status.
  EXPECT_EQ(std::system(("/usr/bin/python3 -c \"import sys, ezdxf; d=ezdxf.readfile(sys.argv[1]); "
                         "assert d.dxfversion=='AC1009' and len(d.modelspace())>0\" '" +
                         (folder.path() / "horn.dxf").string() + "'").c_str()),
            0);
  EXPECT_EQ(read_file(folder.path() / "horn.pdf").substr(0, 5), "%PDF-");

  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case refused[] = {
      {{"build", "--guide", "WR-90", "--freq", "12", "--gain", "20", "-o", "horn.obj"}, "must end in .dxf, .svg, .pdf, .stl or .scad"},
      {{"build", "--aperture", "20x30mm", "--guide", "WR-90", "--h-radius", "50mm", "--e-radius", "50mm", "-o", "narrow.stl"},
       "cannot build this horn: the aperture (20.000 x 30.000 mm) is narrower than the guide"},
      {{"build", "--guide", "WR-90", "--freq", "12", "--gain", "20", "--wall", "0", "-o", "thin.stl"}, "needs a wall thickness"},
  };
  for (const Case& c : refused) {
    const Outcome outcome = run_kit(c.arguments, folder.path());
    EXPECT_EQ(outcome.status, 2) << c.message;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
  }
  EXPECT_FALSE(fs::exists(folder.path() / "narrow.stl"));
  EXPECT_FALSE(fs::exists(folder.path() / "thin.stl"));
}

// The straight section the bolt-clearance rule needs on the derived plate,
// worked out here from the rule's statement: the body's outside, the inner
// flare grown by the wall across the axis, must keep a corner hole's room
// (a circle of one hole diameter d about the hole, max(3 mm, 1.8 d) high
// over the flange face) clear. Bisection on the height above the throat
// where the room's top meets the flare, mm.
double rule_section_mm(double a, double b, double big_a, double big_b, double length, double wall) {
  // For a WR-90 guide, b = 10.16 mm gives 0.3 b = 3.048, rounded to tenths 3.0 mm, so the room is
  // max(3, 5.4) = 5.4 mm. Small guides are held at the 2 mm minimum.
  const double d = std::max(2.0, std::round(0.3 * b * 10.0) / 10.0);
  const double room = std::max(3.0, 1.8 * d);
  // The hole centre lies 1.5 d outside the wall in each direction. With a = 22.86, b = 10.16, wall
  // = 2 and d = 3 the centre is at (17.93, 11.58) mm, and the body's outside at the throat is at
  // (13.43, 7.08).
  const double hole_x = (a + 2 * wall + 3 * d) / 2;
  const double hole_y = (b + 2 * wall + 3 * d) / 2;
  // Distance from the hole's centre to the corner of the body at height z above the throat, less
  // the room's radius d. Zero or more means clear. At the throat in the WR-90 example both gaps
  // are 4.5 mm, so it is hypot(4.5, 4.5) - 3 = 3.36 mm. Once a wall passes over the centre in one
  // direction, that gap counts as 0.
  const auto clearance = [&](double z) {
    const double dx = std::max(0.0, hole_x - (a / 2 + wall + (big_a - a) / (2 * length) * z));
    const double dy = std::max(0.0, hole_y - (b / 2 + wall + (big_b - b) / (2 * length) * z));
    return std::hypot(dx, dy) - d;
  };
  double low = 0.0, high = room;  // clear at the throat, not at the room's top (a short horn)
  // Keeps low at a height found clear and moves high down to one that is not. Sixty halvings of a
  // few millimetres go far below the 1e-3 mm tolerance of the test. If even the top were clear,
  // low would climb to the room's height and the section would come out as practically 0.
  for (int i = 0; i < 60; ++i) (clearance(0.5 * (low + high)) >= 0.0 ? low : high) = 0.5 * (low + high);
  // The flare may rise only to height low before it meets the room, so the straight section has to
  // make up the rest of the room's height beneath it.
  return room - low;
}

// build's summary on standard output: the design, the throat section and
// the flange's holes, each given or by rule, the material and the file.
TEST(KitBuild, TheSummarySaysWhatWasBuiltAndWhatCameByRule) {
  TempFolder folder;
  // A goal of 12 dB makes a short, steep horn. The 20 dB horn used elsewhere is longer, and this
  // test needs walls that spread quickly enough for the bolt-clearance rule to ask for more than
  // its smallest section.
  const std::vector<std::string> short_horn = {"build", "--guide", "WR-90", "--freq", "12GHz", "--gain", "12"};
  const auto with = [](std::vector<std::string> base, std::initializer_list<std::string> more) {
    base.insert(base.end(), more);
    return base;
  };
  // By rule, in JSON: the section the rule's statement gives for the horn's own design.
  const Outcome ruled = run_kit(with(short_horn, {"--wall", "2mm", "--format", "json", "-o", "horn.stl"}), folder.path());
  ASSERT_EQ(ruled.status, 0) << ruled.err;
  const Json summary = Json::parse(ruled.out);
  const Json& design = summary.at("design");
  const Json& built = summary.at("build");
  EXPECT_EQ(summary.at("command"), "build");
  EXPECT_EQ(built.at("file"), "horn.stl");
  // The summary marks each of these figures as "rule" or "given", so the reader can tell what the
  // program chose from what was typed. The second run below expects the opposite marks.
  EXPECT_EQ(built.at("throat_section_from"), "rule");
  EXPECT_EQ(built.at("flange").at("holes_from"), "rule");
  EXPECT_FLOAT_EQ(built.at("wall_mm").get<float>(), 2.0f);
  // Feeds the design's own reported dimensions into the independent calculation, together with the
  // WR-90 guide of 22.86 x 10.16 mm and the 2 mm wall. The wall here has to match the --wall flag
  // above.
  const double expected = rule_section_mm(22.86, 10.16, design.at("aperture_width_mm").get<float>(),
                                          design.at("aperture_height_mm").get<float>(),
                                          design.at("axial_length_mm").get<float>(), 2.0);
  EXPECT_GT(expected, 3.0);  // a short horn: its walls would stand over the holes
  EXPECT_NEAR(built.at("throat_section_mm").get<float>(), expected, 1e-3);
  EXPECT_TRUE(summary.at("warnings").is_array());

  // Given, in inches: the section and the holes as typed; the plate the
  // holes' pitch plus 1.5 diameters all round, larger than the rule's.
  const Outcome given = run_kit(with(short_horn, {"--units", "in", "--throat-section", "0.25", "--flange-holes",
                                                  "4x3.4mm@40x30mm", "--sheet", "0.5mm", "--format", "json", "-o",
                                                  "horn.svg"}),
                                folder.path());
  ASSERT_EQ(given.status, 0) << given.err;
  const Json given_summary = Json::parse(given.out);
  const Json& given_build = given_summary.at("build");
  const Json& flange = given_build.at("flange");
  EXPECT_EQ(given_build.at("throat_section_from"), "given");
  // A bare 0.25 is read in the unit of --units, here inches, while the sheet and the holes below
  // carry their own mm and are converted by 25.4 for the summary.
  EXPECT_FLOAT_EQ(given_build.at("throat_section_in").get<float>(), 0.25f);
  EXPECT_NEAR(given_build.at("sheet_in").get<float>(), 0.5 / 25.4, 1e-6);
  EXPECT_EQ(flange.at("holes_from"), "given");
  EXPECT_EQ(flange.at("outline_from"), "rule");
  EXPECT_EQ(flange.at("hole_count"), 4);
  EXPECT_NEAR(flange.at("hole_diameter_in").get<float>(), 3.4 / 25.4, 1e-6);
  EXPECT_NEAR(flange.at("hole_pitch_x_in").get<float>(), 40.0 / 25.4, 1e-6);
  // One and a half diameters on each side add three in all: 40 + 3 x 3.4 = 50.2 mm wide and 30 +
  // 10.2 = 40.2 mm high, about 1.976 x 1.583 in.
  EXPECT_NEAR(flange.at("plate_width_in").get<float>(), (40.0 + 3 * 3.4) / 25.4, 1e-6);
  EXPECT_NEAR(flange.at("plate_height_in").get<float>(), (30.0 + 3 * 3.4) / 25.4, 1e-6);
  EXPECT_FALSE(flange.contains("plate_thickness_in"));  // cut from the sheet

  // Text: one aligned line each, the horn's warnings after them; nothing on
  // standard error.
  const Outcome text = run_kit(with(short_horn, {"--flange", "none", "-o", "horn.pdf"}), folder.path());
  ASSERT_EQ(text.status, 0) << text.err;
  // Each text includes its line end, which pins the column alignment and shows that nothing
  // follows the value on its line. The last one starts with a line feed instead, because the
  // warning must begin a line of its own.
  for (const char* line : {"Gain reached                         12.00 dB\n",
                           "Straight throat section         0.000 mm (given)\n", "Flange plate                    none\n",
                           "Sheet thickness                 0.000 mm\n", "Written                         horn.pdf\n",
                           "\nwarning: the H-plane flare's half-angle"})
    EXPECT_NE(text.out.find(line), std::string::npos) << line << " in\n" << text.out;
  EXPECT_EQ(text.err, "");

  // A horn given by its dimensions has no frequency to give a gain at: no gain line.
  const Outcome sized = run_kit({"build", "--aperture", "116.7x79.4mm", "--guide", "WR-90", "--h-radius", "170.415mm",
                                 "--e-radius", "152.886mm", "-o", "sized.stl"},
                                folder.path());
  ASSERT_EQ(sized.status, 0) << sized.err;
  EXPECT_EQ(sized.out.find("Gain reached"), std::string::npos) << sized.out;
  // No --wall was given, so this also pins the default wall thickness of 2 mm.
  EXPECT_NE(sized.out.find("Wall thickness                  2.000 mm\n"), std::string::npos) << sized.out;

  // The file needs a name, which says its format; the summary is text or JSON.
  for (const auto& arguments : {with(short_horn, {"-o", "-"}), with(short_horn, {"--format", "csv", "-o", "horn.stl"})}) {
    const Outcome refused = run_kit(arguments, folder.path());
    EXPECT_EQ(refused.status, 2) << refused.out;
    // A refused command leaves standard output empty, so a script reading the summary never
    // receives half of one.
    EXPECT_EQ(refused.out, "");
  }
}

// Every "$ kalven-kit ..." line of the README runs and succeeds.
TEST(KitReadme, EveryExampleRuns) {
  std::istringstream readme(read_file(KALVEN_README));
  int examples = 0;
  for (std::string line; std::getline(readme, line);) {
    // Only lines that begin with this exact prompt and command count as examples; the 13
    // characters of the prefix are cut off below.
    if (line.rfind("$ kalven-kit ", 0) != 0) continue;
    SCOPED_TRACE(line);
    ++examples;
    TempFolder folder;
    // The line is split at blanks without a shell, so README examples cannot use quotes, pipes or
    // variables. Each one also gets a fresh folder, so an example cannot read a file that an
    // earlier one wrote.
    const std::vector<std::string> arguments = tokens_of(line.substr(13));
    const Outcome outcome = run_kit(arguments, folder.path());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // An example with -o is judged by its file, which must exist and not be empty. One without -o
    // must print something.
    const auto output = std::find(arguments.begin(), arguments.end(), "-o");
    if (output == arguments.end()) {
      EXPECT_FALSE(outcome.out.empty());
    } else {
      EXPECT_GT(fs::file_size(folder.path() / *std::next(output)), 0u);
    }
  }
  // Without this the test would pass without running anything if the README's prompt style changed
  // and no line matched.
  EXPECT_GT(examples, 0) << "the README shows no kalven-kit example";
}

// simulate's failures and its export: openEMS missing (status 4, naming the
// package to install), the solver failing (status 6 with its last message,
// its working folder removed), and --export writing the model, unrun.
TEST(KitSimulate, MissingOrFailingSolverAndExport) {
  TempFolder folder;
  const std::vector<std::string> horn = {"simulate", "--guide", "WR-90", "--freq", "12GHz",  "--gain",
                                         "20",       "--band",  "10:14:1", "--mesh", "coarse"};
  // Copied into a string because setenv may overwrite or move the text that getenv points to. The
  // checks made while the environment is changed are EXPECTs, so a failed one does not return
  // before PATH and TMPDIR are put back.
  const std::string saved_path = std::getenv("PATH");
  const char* saved_tmpdir = std::getenv("TMPDIR");
  const std::string saved_tmpdir_text = saved_tmpdir != nullptr ? saved_tmpdir : "";

  // A folder that does not exist as the only entry in PATH hides any installed openEMS, so the
  // failure is the same on machines that have the solver.
  setenv("PATH", (folder.path() / "nothing").c_str(), 1);
  const Outcome missing = run_kit(horn, folder.path());
  EXPECT_EQ(missing.status, 4);
  EXPECT_NE(missing.err.find("install the Debian package openems"), std::string::npos) << missing.err;

  const fs::path bin = folder.path() / "bin";
  const fs::path tmp = folder.path() / "tmp";
  fs::create_directories(bin);
  fs::create_directories(tmp);
  // A small script plays the solver: it prints an error and ends with status 1. The program must
  // pass on this last message, since it is what tells the user why the run failed.
  write_file(bin / "openEMS", "#!/bin/sh\necho 'Operator::CalcTimestep: Timestep is zero' >&2\nexit 1\n");
  fs::permissions(bin / "openEMS", fs::perms::owner_all);
  // The script's folder comes first so that it is found before an installed openEMS; the old PATH
  // stays behind it because the script and the program may need other tools.
  setenv("PATH", (bin.string() + ":" + saved_path).c_str(), 1);
  setenv("TMPDIR", tmp.c_str(), 1);
  const Outcome failed = run_kit(horn, folder.path());
  EXPECT_EQ(failed.status, 6);
  EXPECT_NE(failed.err.find("Timestep is zero"), std::string::npos) << failed.err;
  // TMPDIR points to an empty folder used by this run alone, so anything left there is a working
  // folder that was not removed after the failure.
  EXPECT_TRUE(fs::is_empty(tmp));

  setenv("PATH", saved_path.c_str(), 1);
  // The old pointer now serves only to tell an unset variable from an empty one; the text comes
  // from the copy. An unset TMPDIR must be unset again, as an empty value is not the same thing.
  if (saved_tmpdir != nullptr) {
    setenv("TMPDIR", saved_tmpdir_text.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  std::vector<std::string> export_arguments = horn;
  export_arguments.insert(export_arguments.end(), {"--export", "model"});
  const Outcome exported = run_kit(export_arguments, folder.path());
  EXPECT_EQ(exported.status, 0) << exported.err;
  for (const char* file : {"model.xml", "nf2ff.xml", "run.sh", "README"}) {
    EXPECT_GT(fs::file_size(folder.path() / "model" / file), 0u) << file;
  }
  // The exported run.sh is meant to be started directly, so its owner's execute bit must be set; a
  // plain written file would not have it.
  EXPECT_NE(fs::status(folder.path() / "model" / "run.sh").permissions() & fs::perms::owner_exec, fs::perms::none);
}

// simulate checks every output target, and refuses the options that cannot
// go together, before the solver runs: a stand-in openEMS on PATH leaves a
// mark if it is ever started. No folder of the user's is filled or emptied.
TEST(KitSimulate, TargetsAndOptionsAreCheckedBeforeTheSolverRuns) {
  TempFolder folder;
  const fs::path bin = folder.path() / "bin";
  fs::create_directories(bin);
  // If it is ever started, the script creates solver-ran by its full path, so the mark appears in
  // the test's folder whatever working folder the solver is given.
  write_file(bin / "openEMS", "#!/bin/sh\ntouch \"" + (folder.path() / "solver-ran").string() + "\"\nexit 1\n");
  fs::permissions(bin / "openEMS", fs::perms::owner_all);
  fs::create_directories(folder.path() / "kept");
  write_file(folder.path() / "kept" / "README", "mine\n");
  write_file(folder.path() / "notes.txt", "shopping list\n");
  const std::string saved_path = std::getenv("PATH");
  setenv("PATH", (bin.string() + ":" + saved_path).c_str(), 1);
  const std::vector<std::string> horn = {"simulate", "--guide", "WR-90", "--freq", "12GHz", "--gain", "20", "--band",
                                         "10:14:1"};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = horn;
    arguments.insert(arguments.end(), more.begin(), more.end());
    // Adds the coarse mesh unless the case chooses a mesh itself; otherwise the flag would appear
    // twice and the case might be refused for that instead of for its own reason.
    if (std::find(more.begin(), more.end(), "--mesh") == more.end()) arguments.insert(arguments.end(), {"--mesh", "coarse"});
    return arguments;
  };
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  // Targets that cannot be used give status 4 and options that clash or are out of range give 2.
  // The name of 305 characters exceeds the 255-byte limit of common Linux file systems. The folder
  // '.' counts as not empty because it already holds bin, kept and notes.txt.
  const Case cases[] = {
      {with({"-o", "nodir/x.json", "--format", "json"}), 4, "cannot write 'nodir/x.json'"},
      {with({"-o", std::string(300, 'x') + ".json"}), 4, "File name too long"},
      {with({"--keep", "kept"}), 4, "'kept' is not empty: --keep fills a new or empty folder only"},
      {with({"--keep", "."}), 4, "'.' is not empty"},
      {with({"--export", "kept"}), 4, "'kept' is not empty: --export fills a new or empty folder only"},
      {with({"--export", "notes.txt"}), 4, "cannot use 'notes.txt': it is not a folder"},
      {with({"--export", ""}), 2, "--export: a folder is needed"},
      {with({"--keep", ""}), 2, "--keep: a folder is needed"},
      {with({"--cuts"}), 2, "--cuts: only with --format csv"},
      {with({"--cuts", "--format", "json"}), 2, "--cuts: only with --format csv"},
      {with({"--keep", "new", "--export", "model"}), 2, "--keep: not with --export"},
      {with({"--export", "model", "-o", "x.txt"}), 2, "-o: not with --export"},
      {with({"--export", "model", "--format", "json"}), 2, "--format: not with --export"},
      {with({"--export", "model", "--mesh", "study"}), 2, "--mesh study: --export writes one level's model"},
      {with({"--threads", "100000"}), 2, "--threads: at most"},
      {with({"--threads", "0"}), 2, "--threads: at least 1"},
      {with({"--mesh", "huge"}), 2, "--mesh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome outcome = run_kit(c.arguments, folder.path());
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  }
  setenv("PATH", saved_path.c_str(), 1);
  EXPECT_FALSE(fs::exists(folder.path() / "solver-ran"));
  // A refused --keep or --export must leave the user's file as it was, with its content unchanged
  // and not merely still present.
  EXPECT_EQ(read_file(folder.path() / "kept" / "README"), "mine\n");
  // Several refused cases name model or new as their folder. Neither may exist afterwards, so the
  // option checks have to come before any folder is created.
  EXPECT_FALSE(fs::exists(folder.path() / "model"));
  EXPECT_FALSE(fs::exists(folder.path() / "new"));
}

// A real run through the program: kalven-kit opens the far-field reader's
// library only when it reads a result, so this is the run that shows it
// loads and reads. The small WR-62 horn of the simulation tests at the coarse
// mesh (some 10^5 cells, seconds on one core); its figures are checked
// against the aperture model there, here only that they are read whole and
// that the solver's working folder is gone.
TEST(KitSimulate, ARealRunReadsTheFarFieldAndLeavesNoWorkingFolder) {
  TempFolder folder;
  const fs::path tmp = folder.path() / "tmp";
  fs::create_directories(tmp);
  const char* saved_tmpdir = std::getenv("TMPDIR");
  const std::string saved_tmpdir_text = saved_tmpdir != nullptr ? saved_tmpdir : "";
  // A private temporary folder lets the test see whether the run cleaned up. It is put back before
  // the ASSERT on the status below, because a failed ASSERT returns at once and would leave later
  // tests with the changed variable.
  setenv("TMPDIR", tmp.c_str(), 1);
  const Outcome run = run_kit({"simulate", "--guide", "WR-62", "--aperture", "49.96x34.00mm", "--length", "22.77mm",
                               "--freq", "16GHz", "--band", "16:16:1", "--mesh", "coarse", "--format", "json"},
                              folder.path());
  if (saved_tmpdir != nullptr) {
    setenv("TMPDIR", saved_tmpdir_text.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_EQ(run.status, 0) << run.err;
  // The band 16:16:1 holds a single frequency, so the first entry is the only one.
  const Json frequency = Json::parse(run.out).at("frequencies").at(0);
  // Wide limits, since the mesh is coarse: they catch a result read wrongly or in part, such as a
  // zero or a wrong scale, and not a small loss of accuracy.
  EXPECT_NEAR(frequency.at("directivity_dBi").at("openems").get<double>(), 15.0, 0.5);
  EXPECT_LT(frequency.at("s11_dB").at("openems").get<double>(), -15.0);
  EXPECT_NEAR(frequency.at("power").at("energy_balance").get<double>(), 1.0, 0.01);
  for (const char* width : {"e_3db_beamwidth_deg", "h_3db_beamwidth_deg", "e_10db_beamwidth_deg", "h_10db_beamwidth_deg"}) {
    EXPECT_TRUE(frequency.at(width).at("openems").is_number()) << width;
  }
  EXPECT_TRUE(fs::is_empty(tmp));

  // The run overlaid on the models computed for the same horn; a model the
  // kit does not know is a usage error.
  std::ofstream(folder.path() / "run.json") << run.out;
  // The list ends with --model on purpose: each use below appends only the value, a known pair
  // first and then an unknown name.
  const std::vector<std::string> plot = {"plot", "simulation", "--guide", "WR-62", "--aperture", "49.96x34.00mm",
                                         "--length", "22.77mm", "--freq", "16GHz", "--results", "run.json",
                                         "-o", "run.png", "--model"};
  std::vector<std::string> with_models = plot;
  with_models.push_back("classical,diffraction");
  const Outcome plotted = run_kit(with_models, folder.path());
  EXPECT_EQ(plotted.status, 0) << plotted.err;
  EXPECT_TRUE(fs::is_regular_file(folder.path() / "run.png"));
  std::vector<std::string> unknown = plot;
  unknown.push_back("exact");
  EXPECT_EQ(run_kit(unknown, folder.path()).status, 2);

  // A finished run whose output cannot be written (a full disk) keeps its
  // results in the temporary folder and says where.
  setenv("TMPDIR", tmp.c_str(), 1);
  // On Linux /dev/full can be opened but every write to it fails as on a full disk. The target
  // therefore passes the checks made before the solver starts, and the failure comes only once the
  // results exist.
  const Outcome full = run_kit({"simulate", "--guide", "WR-62", "--aperture", "49.96x34.00mm", "--length", "22.77mm",
                                "--freq", "16GHz", "--band", "16:16:1", "--mesh", "coarse", "--format", "json", "-o",
                                "/dev/full"},
                               folder.path());
  if (saved_tmpdir != nullptr) {
    setenv("TMPDIR", saved_tmpdir_text.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(full.status, 4);
  const std::string kept_in = "the results are kept in ";
  const size_t at = full.err.find(kept_in);
  ASSERT_NE(at, std::string::npos) << full.err;
  // Takes the path from the end of the phrase to the end of its line, so the message must put the
  // path last with nothing after it, not even a full stop.
  const fs::path kept(full.err.substr(at + kept_in.size(), full.err.find('\n', at) - at - kept_in.size()));
  EXPECT_EQ(kept.parent_path(), tmp);
  // Parsing the kept file shows that it is a whole document with the run's one frequency, so a
  // long simulation is not lost to a failed write.
  EXPECT_EQ(Json::parse(read_file(kept)).at("frequencies").size(), 1u);
}

}  // namespace
}  // namespace kalven::kit
