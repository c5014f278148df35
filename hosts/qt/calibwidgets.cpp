/*
 * The Qt widgets of the calibration editor. PositionEntry is a floating panel for typing the
 * position of a clicked pixel: it reports the text through Accepted or Cancelled and, on each
 * edit, shows the hint a caller's preview function returns. Loupe paints an enlarged square of map
 * pixels around one pixel. CalibOverlay draws the point, number and difference arrow of each row
 * it holds over the map view, and CalibTableModel presents a TCalibRows as a table, marking the
 * worst row by the same MinArrow rule as the overlay.
 */
#include "hosts/qt/calibwidgets.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStringListModel>
#include <QVBoxLayout>
#include <cmath>

namespace Zop_qt {

using namespace Zop_geomap;

// ---- PositionEntry ------------------------------------------------------------

PositionEntry::PositionEntry(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("positionEntry"));
  setFrameShape(QFrame::StyledPanel);
  // A filled background keeps the map from showing through the panel.
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  FTitle = new QLabel(this);
  FEdit = new QLineEdit(this);
  FEdit->setMinimumWidth(300);
  FHint = new QLabel(this);
  FHint->setWordWrap(true);
  layout->addWidget(FTitle);
  layout->addWidget(FEdit);
  layout->addWidget(FHint);
  // Enter only emits the text; the panel stays open, so the receiver decides whether to hide it or
  // call ShowProblem.
  connect(FEdit, &QLineEdit::returnPressed, this, [this] { emit Accepted(FEdit->text()); });
  connect(FEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Without a preview function the hint keeps its last text.
    if (FPreview) FHint->setText(FPreview(text));
  });
  hide();
}

void PositionEntry::Open(Zop_platform::TPoint pixel, const QString& prompt, const QString& text,
                         std::function<QString(const QString&)> preview) {
  FPixel = pixel;
  // Set before setText below, because setText can fire textChanged, whose handler must call the
  // new preview rather than the old one.
  FPreview = std::move(preview);
  FTitle->setText(QStringLiteral("Point at pixel %1, %2: %3").arg(pixel.X).arg(pixel.Y).arg(prompt));
  FEdit->setText(text);
  // Selected so the first key typed replaces the old text.
  FEdit->selectAll();
  FHint->setText(FPreview ? FPreview(text) : QString());
  adjustSize();
  show();
  raise();
  FEdit->setFocus();
}

void PositionEntry::SetCompletions(const QStringList& names) {
  // Each call makes a new completer parented to this panel and sets it on the edit in place of the
  // previous one.
  auto* completer = new QCompleter(names, this);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  FEdit->setCompleter(completer);
}

void PositionEntry::ShowProblem(const QString& text) { FHint->setText(QStringLiteral("✗ ") + text); }

void PositionEntry::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    emit Cancelled();
    return;
  }
  QFrame::keyPressEvent(event);
}

// ---- Loupe ------------------------------------------------------------------------

Loupe::Loupe(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("loupe"));
  // Fixed at the size hint, so the square of zoomed pixels never stretches.
  setFixedSize(sizeHint());
}

// 2·kRadius+1 map pixels across, each drawn as a kZoom by kZoom block.
QSize Loupe::sizeHint() const { return QSize((2 * kRadius + 1) * kZoom, (2 * kRadius + 1) * kZoom); }

void Loupe::Show(const DEreVuv* map, Zop_platform::TPoint pixel, bool shown) {
  FMap = map;
  FPixel = pixel;
  FShown = shown;
  // Only the pointer is kept, so the map must stay valid while the loupe may repaint.
  update();
}

void Loupe::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(128, 128, 128));
  // With no map, or when not shown, the loupe stays plain grey.
  if (!FMap || !FShown) return;
  const Zop_platform::TBitmap& image = FMap->MapBitmap();
  for (int dy = -kRadius; dy <= kRadius; ++dy) {
    const int y = FPixel.Y + dy;
    // Pixels outside the image are skipped and leave the grey background at the map's edges.
    if (y < 0 || y >= image.Height()) continue;
    const Zop_platform::TColor* row = image.ScanLine(y);
    for (int dx = -kRadius; dx <= kRadius; ++dx) {
      const int x = FPixel.X + dx;
      if (x < 0 || x >= image.Width()) continue;
      const Zop_platform::TColor c = row[x];
      // The colour is unpacked with red in the lowest byte, then green, then blue.
      p.fillRect((dx + kRadius) * kZoom, (dy + kRadius) * kZoom, kZoom, kZoom,
                 QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
  }
  // The pixel itself, framed in black and white so that it shows on any map.
  const QRect centre(kRadius * kZoom, kRadius * kZoom, kZoom, kZoom);
  p.setPen(QPen(Qt::black, 1));
  // The black frame lies on the cell's edge and the white one a pixel further out, so one of them
  // contrasts with the pixel's surroundings.
  p.drawRect(centre.adjusted(-1, -1, 0, 0));
  p.setPen(QPen(Qt::white, 1));
  p.drawRect(centre.adjusted(-2, -2, 1, 1));
}

// ---- CalibOverlay -------------------------------------------------------------------

CalibOverlay::CalibOverlay(QWidget* view, const DEreVuv& map) : QWidget(view), FMap(map) {
  setObjectName(QStringLiteral("calibOverlay"));
  // Mouse events pass through to the view beneath and no background is painted, so only the marks
  // cover the map.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  // Sized to the view's rectangle at construction.
  setGeometry(view->rect());
}

double CalibOverlay::ArrowScale(double largest) {
  // Below MinArrow, or NaN, no arrow is drawn, so the scale is 1.
  if (!(largest >= MinArrow)) return 1;
  double scale = 1;
  // Tries 1, 2, 5, 10, 20, 50 and so on and keeps the largest factor at which the largest
  // difference stays within 40 screen pixels. Example: 3 pixels gives 10 (30 pixels), since 20
  // would make 60; a difference above 40 keeps 1.
  for (int k = 0; k < 18; ++k) {
    for (const double step : {1.0, 2.0, 5.0}) {
      const double s = step * std::pow(10.0, k);
      if (largest * s > 40) return scale;
      scale = s;
    }
  }
  return scale;
}

QPointF CalibOverlay::Centre(double x, double y) const {
  const double mag = FMap.Magnification();
  // Map pixel to view coordinates: the offset from the top-left map pixel shown, times the
  // magnification, plus half a screen pixel.
  return QPointF((x - FMap.TopLeft().X) * mag + 0.5, (y - FMap.TopLeft().Y) * mag + 0.5);
}

void CalibOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (FRows) {
    const double scale = ArrowScale(FRows->Largest);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    for (size_t i = 0; i < FRows->Rows.size(); ++i) {
      const TCalibRow& r = FRows->Rows[i];
      const QPointF at = Centre(r.X, r.Y);
      // Red only when the worst difference is long enough to draw an arrow, matching the table's
      // mark.
      const bool worst = static_cast<int>(i) == FRows->Worst && FRows->Largest >= MinArrow;
      const QColor colour = worst ? QColor(230, 20, 20) : QColor(255, 200, 0);
      if (r.Fitted && std::hypot(r.DX, r.DY) >= MinArrow) {
        // The arrow runs from the given pixel toward the fitted one, every arrow multiplied by the
        // same scale so their lengths stay comparable.
        const QPointF tip = at + QPointF(r.DX, r.DY) * scale;
        const QLineF line(at, tip);
        // A wide black stroke under the coloured one keeps the arrow visible on light and dark
        // maps.
        p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(line);
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(line);
        if (line.length() > 4) {
          // The head: two strokes back from the tip.
          const double a = std::atan2(tip.y() - at.y(), tip.x() - at.x());
          // Each stroke leaves the tip 2.6 radians off the shaft's direction, about 31 degrees off
          // pointing straight back, and is 7 pixels long.
          for (const double side : {2.6, -2.6}) p.drawLine(tip, tip + QPointF(std::cos(a + side), std::sin(a + side)) * 7);
        }
      }
      const bool selected = static_cast<int>(i) == FSelected;
      p.setPen(QPen(Qt::black, selected ? 3 : 1));
      p.setBrush(colour);
      p.drawEllipse(at, selected ? 6 : 4, selected ? 6 : 4);
      // Numbered from 1, as the table's point column is.
      const QString label = QString::number(static_cast<int>(i) + 1);
      p.setPen(Qt::black);
      // A black copy one pixel down and right serves as the label's shadow.
      p.drawText(at + QPointF(8, -6), label);
      p.setPen(worst ? colour : Qt::white);
      p.drawText(at + QPointF(7, -7), label);
    }
  }
  if (FCursorShown) {
    const QPointF c = Centre(FCursor.X, FCursor.Y);
    // The crosshair leaves a 4-pixel gap around the cursor; black is drawn first, white on top.
    for (const auto& [pen, width] : {std::pair{Qt::black, 3}, std::pair{Qt::white, 1}}) {
      p.setPen(QPen(pen, width));
      p.drawLine(c + QPointF(-12, 0), c + QPointF(-4, 0));
      p.drawLine(c + QPointF(4, 0), c + QPointF(12, 0));
      p.drawLine(c + QPointF(0, -12), c + QPointF(0, -4));
      p.drawLine(c + QPointF(0, 4), c + QPointF(0, 12));
    }
  }
}

// ---- CalibTableModel -----------------------------------------------------------------

void CalibTableModel::SetRows(const TCalibRows& rows, TCalibModel model) {
  // The rows are copied, and the reset makes attached views fetch everything again.
  beginResetModel();
  FRows = rows;
  FModel = model;
  endResetModel();
}

int CalibTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invalid root index has rows.
  return parent.isValid() ? 0 : static_cast<int>(FRows.Rows.size());
}

int CalibTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

QVariant CalibTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  const bool utm = FModel == cmUTM;
  switch (section) {
    case colPoint: return QStringLiteral("point");
    case colX: return QStringLiteral("x");
    case colY: return QStringLiteral("y");
    case colA: return utm ? QStringLiteral("northing") : QStringLiteral("latitude");
    case colB: return utm ? QStringLiteral("easting") : QStringLiteral("longitude");
    case colDX: return QStringLiteral("dx");
    case colDY: return QStringLiteral("dy");
    default: return {};
  }
}

QVariant CalibTableModel::data(const QModelIndex& index, int role) const {
  // Rows past the end give an empty value instead of indexing outside the vector.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TCalibRow& r = FRows.Rows[static_cast<size_t>(index.row())];
  const bool worst = index.row() == FRows.Worst && FRows.Largest >= CalibOverlay::MinArrow;
  if (role == Qt::ForegroundRole && worst) return QColor(200, 0, 0);
  if (role == Qt::TextAlignmentRole) return index.column() == colPoint ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
  if (role == Qt::ToolTipRole && worst) return QStringLiteral("the point farthest from its fitted pixel");
  if (role != Qt::DisplayRole) return {};
  // Northings and eastings get two decimals, degrees six.
  const int decimals = FModel == cmUTM ? 2 : 6;
  // Values under 0.005 in size show as 0.00, so -0.004 never appears as -0.00.
  const auto hundredths = [](double v) { return QString::number(std::fabs(v) < 0.005 ? 0.0 : v, 'f', 2); };
  switch (index.column()) {
    case colPoint: {
      const QString text = QString::number(index.row() + 1);
      return worst ? text + QStringLiteral(" worst") : text;
    }
    case colX: return r.X;
    case colY: return r.Y;
    case colA: return std::isfinite(r.A) ? QString::number(r.A, 'f', decimals) : QStringLiteral("-");
    case colB: return std::isfinite(r.B) ? QString::number(r.B, 'f', decimals) : QStringLiteral("-");
    case colDX: return r.Fitted ? hundredths(r.DX) : QStringLiteral("no pixel");
    // Without a fit the dx cell reads "no pixel" and the dy cell stays blank.
    case colDY: return r.Fitted ? hundredths(r.DY) : QString();
    default: return {};
  }
}

}  // namespace Zop_qt
