#pragma once

// The Qt application the drawing commands need for text. Without a display it runs on the
// offscreen platform, so the commands work on a server or in a script.

#include <QGuiApplication>

#include <memory>

std::unique_ptr<QGuiApplication> startDrawingApplication();
