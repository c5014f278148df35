// Zop_qt: the library's controls in Qt 6 windows (target zop::geo_qt,
// pkg-config zopgeo-qt).
//
//   ControlWidget  hosts any platform control in a QWidget (controlwidget.h)
//   MapWidget      a ControlWidget with its own map control (mapwidget.h)
//   AtlasWidget    a ControlWidget with its own atlas
//   MapViewer      a main window with modes, zoom history and a position
//                  status bar (mapviewer.h)
//   CalibEditor    its Calibrate mode: points by click and typed position,
//                  residual table and arrows, models, files (calibeditor.h)
#pragma once

#include "hosts/qt/calibeditor.h"
#include "hosts/qt/controlwidget.h"
#include "hosts/qt/inputmapping.h"
#include "hosts/qt/mapviewer.h"
#include "hosts/qt/mapwidget.h"
#include "hosts/qt/mapzoom.h"
#include "hosts/qt/positiontext.h"
