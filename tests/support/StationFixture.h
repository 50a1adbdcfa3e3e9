// A fresh station for a test: its own temporary program directory, the panels from the build's
// resource files and scripted popups (or the real Qt dialogs, for the tests that drive those).
#pragma once

#include "app/Station.h"
#include "core/Popups.h"
#include "platform/Popups.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

struct StationFixture {
    QTemporaryDir dir;
    core::ScriptedPopups popups;
    platform::QtPopups qtPopups;
    bool realDialogs = false; // set before Start(): the station shows the real Qt dialogs
    std::unique_ptr<app::Station> station;

    // Builds the station, loads its panels and, unless `initAll` is false, runs the start-up steps.
    bool Start(bool initAll = true);
    app::Station& st() { return *station; }
    QString Path(const QString& name) const { return dir.filePath(name); }
};
