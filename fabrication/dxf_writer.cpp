#include "fabrication/dxf_writer.h"

#include <dl_dxf.h>

#include <array>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "fabrication/horn_dimensions.h"

namespace kalven::fabrication {

using figures::Box;
using figures::Circle;
using figures::Drawing;
using figures::Layer;
using figures::Polyline;
using figures::Text;
using figures::TextAlign;

namespace {

struct LayerStyle {
  Layer layer;
  const char* name;
  int colour;            // AutoCAD colour index
  const char* linetype;
};

// One row per drawing layer: cuts red, folds blue and dashed, labels in the
// foreground colour (ACI 7).
constexpr std::array<LayerStyle, 3> kLayerStyles{{
    {Layer::cut, kCutLayerName, 1, "CONTINUOUS"},
    {Layer::fold, kFoldLayerName, 5, "DASHED"},
    {Layer::label, kLabelLayerName, 7, "CONTINUOUS"},
}};

// The dashed line type: 5 mm dash, 2.5 mm gap.
constexpr double kDashMm = 5.0;
constexpr double kGapMm = 2.5;

const char* layer_name(Layer layer) {
  for (const LayerStyle& style : kLayerStyles) {
    if (style.layer == layer) return style.name;
  }
  return kLabelLayerName;
}

DL_Attributes on_layer(Layer layer) { return DL_Attributes(layer_name(layer), 256, -1, "BYLAYER", 1.0); }

int dxf_alignment(TextAlign align) {
  switch (align) {
    case TextAlign::left: return 0;
    case TextAlign::centre: return 1;
    case TextAlign::right: return 2;
  }
  return 0;
}

// The drawing's extent (3D points) and limits (2D), so that a reader opens
// on the whole drawing.
void write_extent(DL_WriterA& out, const Box& box) {
  struct Variable {
    const char* name;
    Point2 corner;
    bool three_d;
  };
  for (const Variable& v : {Variable{"$EXTMIN", {box.min_x, box.min_y}, true}, Variable{"$EXTMAX", {box.max_x, box.max_y}, true},
                            Variable{"$LIMMIN", {box.min_x, box.min_y}, false}, Variable{"$LIMMAX", {box.max_x, box.max_y}, false}}) {
    out.dxfString(9, v.name);
    out.dxfReal(10, v.corner.x);
    out.dxfReal(20, v.corner.y);
    if (v.three_d) out.dxfReal(30, 0.0);
  }
}

void write_tables(DL_Dxf& dxf, DL_WriterA& out) {
  out.sectionTables();
  dxf.writeVPort(out);

  std::array<double, 2> dash{kDashMm, -kGapMm};
  out.tableLinetypes(2);
  dxf.writeLinetype(out, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
  dxf.writeLinetype(out, DL_LinetypeData("DASHED", "Dashed __ __ __", 0, 2, kDashMm + kGapMm, dash.data()));
  out.tableEnd();

  out.tableLayers(1 + static_cast<int>(kLayerStyles.size()));
  dxf.writeLayer(out, DL_LayerData("0", 0), DL_Attributes("", 7, -1, "CONTINUOUS", 1.0));
  for (const LayerStyle& style : kLayerStyles) {
    dxf.writeLayer(out, DL_LayerData(style.name, 0), DL_Attributes("", style.colour, -1, style.linetype, 1.0));
  }
  out.tableEnd();

  out.tableStyle(1);
  dxf.writeStyle(out, DL_StyleData("STANDARD", 0, 0.0, 1.0, 0.0, 0, 2.0, "txt", ""));
  out.tableEnd();

  dxf.writeView(out);
  dxf.writeUcs(out);
  out.tableAppid(1);
  dxf.writeAppid(out, "ACAD");
  out.tableEnd();
  dxf.writeDimStyle(out, 2.5, 1.25, 0.625, 0.625, 2.5);
  out.sectionEnd();
}

void write_entities(DL_Dxf& dxf, DL_WriterA& out, const Drawing& drawing) {
  out.sectionEntities();
  for (const Polyline& line : drawing.lines) {
    const DL_Attributes attributes = on_layer(line.layer);
    dxf.writePolyline(out, DL_PolylineData(static_cast<int>(line.points.size()), 0, 0, line.closed ? 1 : 0),
                      attributes);
    for (const Point2& p : line.points) dxf.writeVertex(out, DL_VertexData(p.x, p.y, 0.0, 0.0));
    dxf.writePolylineEnd(out);
  }
  for (const Circle& circle : drawing.circles) {
    dxf.writeCircle(out, DL_CircleData(circle.centre.x, circle.centre.y, 0.0, circle.radius_mm), on_layer(circle.layer));
  }
  for (const Text& text : drawing.texts) {
    dxf.writeText(out,
                  DL_TextData(text.at.x, text.at.y, 0.0, text.at.x, text.at.y, 0.0, text.height_mm, 1.0, 0,
                              dxf_alignment(text.align), 0, text.text, "STANDARD",
                              figures::radians(text.angle_deg)),  // dxflib takes radians
                  on_layer(Layer::label));
  }
  out.sectionEnd();
}

// The last record of a DXF file, as dxflib writes it.
constexpr std::string_view kEndOfFileRecord = "  0\nEOF\n";

// dxflib writes through a std::ofstream and reports none of its failures
// (a full disk, a file size limit). Such a stream writes nothing more after
// its first failure, and the end-of-file record is the last thing written:
// the file ends with that record only when every write before it succeeded.
void check_written_whole(const std::string& path) {
  std::ifstream written(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = written ? static_cast<std::streamoff>(written.tellg()) : 0;
  std::string end(kEndOfFileRecord.size(), '\0');
  if (size >= static_cast<std::streamoff>(end.size())) {
    written.seekg(size - static_cast<std::streamoff>(end.size()));
    written.read(end.data(), static_cast<std::streamsize>(end.size()));
  }
  if (!written || end != kEndOfFileRecord)
    throw std::runtime_error("cannot write '" + path + "': the drawing was cut short (a full disk or a file size limit?)");
}

}  // namespace

void write_dxf(const std::string& path, const Drawing& drawing) {
  DL_Dxf dxf;
  const std::unique_ptr<DL_WriterA> out(dxf.out(path.c_str(), DL_Codes::AC1009));
  if (!out || out->openFailed()) throw std::runtime_error("cannot write '" + path + "': it cannot be opened");
  dxf.writeHeader(*out);
  write_extent(*out, extent(drawing));
  out->sectionEnd();
  write_tables(dxf, *out);
  out->sectionBlocks();
  out->sectionEnd();
  write_entities(dxf, *out, drawing);
  out->dxfEOF();
  out->close();
  check_written_whole(path);
}

}  // namespace kalven::fabrication
