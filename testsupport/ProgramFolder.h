#pragma once

// A scratch program folder for one test: a scratch folder holding a copy of the shipped Config/,
// made the application folder, the configuration folder and the home of the machine store for as
// long as it lives. The places in use before are restored at the end.

#include "TestFolder.h"

#include <string>

class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // False when the folder or its copy of Config/ could not be made.
    bool valid() const { return m_valid; }
    // The folder itself (the application folder) and a file in it.
    const std::string& path() const { return m_folder.path(); }
    std::string file(const std::string& name) const { return m_folder.file(name); }

private:
    TestFolder m_folder;
    bool m_valid = false;
    std::string m_previousApplication;
    std::string m_previousConfig;
    std::string m_previousMachine;
};
