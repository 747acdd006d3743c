#pragma once

// The start-up of a widget test: the one QApplication of the test program.

class QApplication;

// Makes the application on first use. It is never destroyed: Qt's own globals (the platform,
// the input devices of simulated mouse events) may be gone by the time static objects are.
// Widget tests run on the offscreen platform, which CTest sets for them.
QApplication& testApplication();
