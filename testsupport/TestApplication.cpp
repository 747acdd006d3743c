/*
 * Creates the one QApplication on first call, with static argc and argv that outlive it.
 */
#include "TestApplication.h"

#include <QApplication>

QApplication& testApplication()
{
    static int argc = 1;
    static char name[] = "otdr-widget-test";
    static char* argv[] = {name, nullptr};
    static auto* application = new QApplication(argc, argv);
    return *application;
}
