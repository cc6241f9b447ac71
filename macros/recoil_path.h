#pragma once
// The picture of a recoil pattern: where the pointer goes as the corrections of the 30 bullets
// add up, drawn as one path from the spray's start, one dot per bullet and the chosen bullet
// marked. Players think of recoil as the shape of the spray; this is that shape, as the mouse
// will pull. The drawing keeps one scale for both axes, so a pattern that pulls mostly down
// looks tall and thin, and fits itself into the control whatever the pattern's size.

#include <vector>

#include "macros/model/recoil_patterns.h"
#include "ui/ui_control.h"

namespace vantor {

class CRecoilPathUI : public ui::CControlUI {
 public:
  static constexpr const char* kClassName = "RecoilPath";
  // Logical pixels between the control's edge and the drawing; the top leaves room for the
  // caption that the layout puts there.
  static constexpr int kInset = 12;
  static constexpr int kTopInset = 28;
  // The least span (mouse counts) the drawing covers on each axis, so that a pattern of small
  // moves is not blown up into a large shape.
  static constexpr int kMinSpan = 24;

  const char* GetClass() const override { return kClassName; }
  void* GetInterface(const char* name) override;

  // The cumulative points after each bullet (RecoilPath) and the bullet to mark (-1 for none).
  void SetPath(std::vector<RecoilPoint> path);
  void SetSelected(int bullet);
  const std::vector<RecoilPoint>& Path() const { return path_; }
  int Selected() const { return selected_; }

  // Where the drawing puts the start (index 0) and each bullet (1 ... n) inside the control's
  // current rectangle, in device pixels.
  struct Spot {
    double x = 0;
    double y = 0;
  };
  std::vector<Spot> Spots() const;

  void PaintForeColor(cairo_t* cr) override;

 private:
  std::vector<RecoilPoint> path_;
  int selected_ = -1;
};

}  // namespace vantor
