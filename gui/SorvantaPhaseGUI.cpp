// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/SorvantaPhaseGUI.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "gui/Qor_GuiStreams.h"
#include "gui/Qor_GuiTypes.h"
#include "platform/Qor_OpenDocument.h"
#include "platform/Qor_Resources.h"
#include "effect/SorvantaPhaseBuild.h"
#include "gui/SorvantaPhaseLayout.h"

#ifndef SORVANTA_PHASE_WEB_ADDRESS
#error "The build names the maker's web page in SORVANTA_PHASE_WEB_ADDRESS"
#endif

namespace {

namespace Layout = SorvantaPhaseLayout;

constexpr int32_t kPhaseParameter = 0;
// Where the form was designed; the host's window places it at (0, 0).
constexpr std::int32_t kDesignLeft = 299;
constexpr std::int32_t kDesignTop = 51;
constexpr const char* kCaption = "Rotaphon";

constexpr float kDegreesPerPixel = 0.8f;
// A press and release this close together is a click, not a drag.
constexpr std::int32_t kClickSlop = 4;
constexpr float kFineDegreesPerPixel = 0.2f;

// The needle: five anti-aliased strokes, fanned 0.4 degree apart, the outer
// ones shorter at both ends and fainter.
constexpr int kOuterStroke = 2;
constexpr float kStrokeSpread = 0.4f;
constexpr float kStrokeTaper = 0.5f;
constexpr float kInnerRadius = 69.0f;
constexpr float kOuterRadius = 87.0f;
constexpr int kStrongestAlpha = 255;
constexpr int kAlphaStep = 63;
constexpr int kAlphaLevels = 256;
constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;

constexpr TRect kLinkAreas[] = {Layout::ProductLettering, Layout::MakerLettering};

// Every byte 0xFF.
constexpr TPixel32 kOpaqueWhite{0xFF, 0xFF, 0xFF, 0xFF};

// (255 - 63 i) mod 256: the strokes left of the centre one come out faintest.
std::uint8_t StrokeAlpha(int Stroke) {
  const int alpha = (kStrongestAlpha - kAlphaStep * Stroke) % kAlphaLevels;
  return static_cast<std::uint8_t>(alpha < 0 ? alpha + kAlphaLevels : alpha);
}

// Angles compare as plain floats; a comparison with a NaN counts as equal.
bool AnglesDiffer(float Left, float Right) { return Left < Right || Left > Right; }

bool Contains(const TRect& Area, TPoint Point) {
  return Point.X >= Area.Left && Point.X < Area.Right && Point.Y >= Area.Top && Point.Y < Area.Bottom;
}

bool WithinClickSlop(TPoint From, TPoint To) {
  return std::abs(To.X - From.X) <= kClickSlop && std::abs(To.Y - From.Y) <= kClickSlop;
}

}  // namespace

TFmSorvantaPhase::TFmSorvantaPhase(TObject* Owner)
    : TForm(Owner), FController(dynamic_cast<IEditorController*>(Owner)) {
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetCaption(kCaption);
  SetBounds(kDesignLeft, kDesignTop, Layout::ClientWidth, Layout::ClientHeight);
  OnCreate = {this, &TFmSorvantaPhase::FormCreate};
  OnDestroy = {this, &TFmSorvantaPhase::FormDestroy};
  OnMouseDown = {this, &TFmSorvantaPhase::FormMouseDown};
  OnMouseMove = {this, &TFmSorvantaPhase::FormMouseMove};
  OnMouseUp = {this, &TFmSorvantaPhase::FormMouseUp};
  OnPaint = {this, &TFmSorvantaPhase::FormPaint};
  OnShow = {this, &TFmSorvantaPhase::FormShow};
}

TFmSorvantaPhase::~TFmSorvantaPhase() = default;

// The window paints its whole client area and the platform's form erases no
// background, so nothing needs marking opaque here.
void TFmSorvantaPhase::FormCreate(TObject*) {
  FBuffer = std::make_unique<TGuiPixelMapMemory>();
  FBackground = std::make_unique<TGuiPixelMapMemory>();
  FForeground = std::make_unique<TGuiPixelMapMemory>();
  FThinLine = std::make_unique<TGuiPixelThinLine>();
  // A missing or broken image ends the creation here: the maps not loaded
  // stay empty and the editor shows what it has.
  LoadImage(*FBackground, "Background");
  LoadImage(*FForeground, "Foreground");
  FBuffer->SetSize(FBackground->Width(), FBackground->Height());
  FCenterX = FixedMul(FixedFromInteger(Width() - Layout::CenterInsetX), FixedHalf);
  FCenterY = FixedMul(FixedFromInteger(Height() - Layout::CenterInsetY), FixedHalf);
  FGuiChanged.store(true);
}

void TFmSorvantaPhase::LoadImage(TGuiCustomPixelMap& Map, const char* ResourceName) {
  TMemoryInputStream stream(ModuleResources().Get(ResourceName, "PNG"));
  Map.LoadFromStream(stream);
}

void TFmSorvantaPhase::FormDestroy(TObject*) {
  // reset() clears each field before its object goes.
  FBuffer.reset();
  FBackground.reset();
  FForeground.reset();
  FThinLine.reset();
}

void TFmSorvantaPhase::FormShow(TObject*) { UpdatePhaseDial(); }

void TFmSorvantaPhase::FormPaint(TObject*) {
  // An expose without a change shows the kept picture again.
  if (FGuiChanged.exchange(false)) ComposePicture();
  if (FBuffer) FBuffer->PaintTo(Canvas());
}

void TFmSorvantaPhase::ComposePicture() {
  if (!FBuffer || !FBackground || !FForeground || !FThinLine) return;
  FBuffer->Clear(kOpaqueWhite);
  FBuffer->DrawTransparent(*FBackground);
  FThinLine->SetColor(Layout::NeedleColor);
  const float phase = FPhasePos.load();
  TGuiLine& line = FThinLine->GeometricShape();
  for (int stroke = -kOuterStroke; stroke <= kOuterStroke; ++stroke) {
    FThinLine->SetAlpha(StrokeAlpha(stroke));
    const float angle = (phase - kStrokeSpread * static_cast<float>(stroke)) * kDegreesToRadians;
    const float sine = std::sin(angle);
    const float cosine = std::cos(angle);
    const float taper = (kStrokeTaper * static_cast<float>(stroke)) * (kStrokeTaper * static_cast<float>(stroke));
    const float inner = kInnerRadius + taper;
    const float outer = kOuterRadius - taper;
    line.SetXA(FixedAdd(FCenterX, FixedFromSingle(inner * sine)));
    line.SetXB(FixedAdd(FCenterX, FixedFromSingle(outer * sine)));
    line.SetYA(FixedAdd(FCenterY, FixedFromSingle(-inner * cosine)));
    line.SetYB(FixedAdd(FCenterY, FixedFromSingle(-outer * cosine)));
    FThinLine->Draw()(*FBuffer);
  }
  FBuffer->DrawTransparent(*FForeground);
}

void TFmSorvantaPhase::FormMouseDown(TObject*, TMouseButton, TShiftState Shift, std::int32_t X, std::int32_t Y) {
  // A drag starts where the button went down. Usually a movement was seen
  // there already, but a window that appears under the pointer gets none,
  // and the first drag would jump by the whole distance from (0, 0).
  FMousePos = {X, Y};
  // The lettering opens the page on release: a press there may start a drag.
  if (kBuildVariant.HasWebLink && ClickedOnLink()) {
    FLinkPress = FMousePos;
    return;
  }
  if ((Shift & ssCtrl) && (Shift & ssRight)) SetPhasePosition(0.0f);
}

void TFmSorvantaPhase::FormMouseUp(TObject*, TMouseButton, TShiftState, std::int32_t X, std::int32_t Y) {
  const std::optional<TPoint> press = std::exchange(FLinkPress, std::nullopt);
  if (press && WithinClickSlop(*press, {X, Y}) && ClickedOnLink()) OpenDocument(SORVANTA_PHASE_WEB_ADDRESS);
}

// Where the pointer is now, not where the event says.
bool TFmSorvantaPhase::ClickedOnLink() const {
  const TPoint point = ScreenToClient(CursorPos());
  for (const TRect& area : kLinkAreas)
    if (Contains(area, point)) return true;
  return false;
}

void TFmSorvantaPhase::FormMouseMove(TObject*, TShiftState Shift, std::int32_t X, std::int32_t Y) {
  if (Shift & ssLeft) {
    const auto upwards = static_cast<float>(FMousePos.Y - Y);
    const float step = (Shift & ssShift) ? kFineDegreesPerPixel : kDegreesPerPixel;
    SetPhasePosition(FPhasePos.load() + upwards * step);
  }
  FMousePos = {X, Y};
  if (FLinkPress && !WithinClickSlop(*FLinkPress, FMousePos)) FLinkPress.reset();
}

void TFmSorvantaPhase::SetPhasePosition(float Value) {
  // Not a number or infinite: no angle at all.
  if (!std::isfinite(Value)) return;
  Value = Layout::DialAngle(Value);
  if (!AnglesDiffer(Value, FPhasePos.load())) return;
  FPhasePos.store(Value);
  PhasePositionChanged();
}

void TFmSorvantaPhase::PhasePositionChanged() {
  const float phase = FPhasePos.load();
  if (FController && AnglesDiffer(FController->Parameter(kPhaseParameter), phase))
    FController->SetParameterAutomated(kPhaseParameter, phase);
  FGuiChanged.store(true);
  Invalidate();
}

void TFmSorvantaPhase::UpdatePhaseDial() {
  if (!FController) return;
  const float parameter = FController->Parameter(kPhaseParameter);
  if (AnglesDiffer(parameter, FPhasePos.load())) SetPhasePosition(parameter);
  // A full turn can wrap onto the angle the needle already shows: the setter
  // then sees no change and writes nothing back, yet the controller must hold
  // what the dial shows. A value that arrived meanwhile has its own update.
  const float shown = FPhasePos.load();
  if (AnglesDiffer(parameter, shown) && !AnglesDiffer(FController->Parameter(kPhaseParameter), parameter))
    FController->SetParameterAutomated(kPhaseParameter, shown);
}
