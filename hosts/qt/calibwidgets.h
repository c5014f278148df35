// The small widgets of the calibration editor (calibeditor.h):
//   PositionEntry   the entry that opens at a clicked pixel and takes the
//                   position of the point (calibentry.h says what it reads)
//   Loupe           the neighbourhood of a map-image pixel, magnified, with
//                   the pixel itself framed
//   CalibOverlay    drawn over the map: each point, its residual arrow
//                   (from the given pixel toward the fitted one, scaled to
//                   be seen), the worst point and the selected one, and the
//                   keyboard cursor
//   CalibTableModel the points as table rows (calibrows.h)
#pragma once

#include <QAbstractTableModel>
#include <QFrame>
#include <QWidget>
#include <functional>

#include "geomap/geomap.h"
#include "hosts/qt/calibrows.h"

class QLabel;
class QLineEdit;

namespace Zop_qt {

class PositionEntry : public QFrame {
  Q_OBJECT

 public:
  explicit PositionEntry(QWidget* parent);
  // Opens for map-image pixel `pixel` with `text` selected; `preview`
  // says how a text reads (or why it does not) while it is typed.
  void Open(Zop_platform::TPoint pixel, const QString& prompt, const QString& text,
            std::function<QString(const QString&)> preview);
  void SetCompletions(const QStringList& names);
  void ShowProblem(const QString& text);
  QLineEdit* Edit() const { return FEdit; }
  Zop_platform::TPoint Pixel() const { return FPixel; }

 signals:
  void Accepted(const QString& text);
  void Cancelled();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* FTitle;
  QLineEdit* FEdit;
  QLabel* FHint;
  Zop_platform::TPoint FPixel{0, 0};
  std::function<QString(const QString&)> FPreview;
};

class Loupe : public QWidget {
 public:
  static constexpr int kZoom = 8, kRadius = 8;  // 17 x 17 map pixels
  explicit Loupe(QWidget* parent);
  // Shows the neighbourhood of `pixel` of `map`'s image; nothing while
  // `shown` is false.
  void Show(const Zop_geomap::DEreVuv* map, Zop_platform::TPoint pixel, bool shown);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const Zop_geomap::DEreVuv* FMap = nullptr;
  Zop_platform::TPoint FPixel{0, 0};
  bool FShown = false;
};

class CalibOverlay : public QWidget {
 public:
  CalibOverlay(QWidget* view, const Zop_geomap::DEreVuv& map);
  void SetRows(const TCalibRows* rows, int selected) {
    FRows = rows;
    FSelected = selected;
    update();
  }
  void SetCursor(Zop_platform::TPoint pixel, bool shown) {
    FCursor = pixel;
    FCursorShown = shown;
    update();
  }
  // Screen pixels per pixel of residual: the largest arrow about 40 pixels
  // long, in steps of 1, 2, 5, 10, ... Residuals below MinArrow (they show
  // as 0.00 in the table) get no arrow.
  static double ArrowScale(double largestResidual);
  static constexpr double MinArrow = 0.005;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointF Centre(double x, double y) const;
  const Zop_geomap::DEreVuv& FMap;
  const TCalibRows* FRows = nullptr;
  int FSelected = -1;
  Zop_platform::TPoint FCursor{0, 0};
  bool FCursorShown = false;
};

class CalibTableModel : public QAbstractTableModel {
 public:
  enum Column { colPoint, colX, colY, colA, colB, colDX, colDY, colCount };
  explicit CalibTableModel(QObject* parent) : QAbstractTableModel(parent) {}
  void SetRows(const TCalibRows& rows, Zop_geomap::TCalibModel model);
  const TCalibRows& Rows() const { return FRows; }
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  TCalibRows FRows;
  Zop_geomap::TCalibModel FModel = Zop_geomap::cmUndefined;
};

}  // namespace Zop_qt
