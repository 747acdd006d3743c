/*
 * Points the application folder, the configuration folder and the machine store at a scratch
 * folder holding a copy of Config/, and puts the saved places back on destruction.
 */
#include "ProgramFolder.h"

#include "ConfigStore.h"

#include <filesystem>

ProgramFolder::ProgramFolder()
    : m_previousApplication(applicationFolder()), m_previousConfig(configStore().configDir()),
      m_previousMachine(machineStore().filePath())
{
    std::error_code ec;
    // Without a scratch folder nothing is redirected and valid() stays false.
    if (path().empty())
        return;
    std::filesystem::copy(std::filesystem::path(OTDR_SOURCE_DIR) / "Config", file("Config"),
                          std::filesystem::copy_options::recursive, ec);
    m_valid = !ec;
    setApplicationFolder(path());
    setConfigDir(file("Config"));
    machineStore().setFilePath(file("machine.ini"));
}

ProgramFolder::~ProgramFolder()
{
    setApplicationFolder(m_previousApplication);
    setConfigDir(m_previousConfig);
    machineStore().setFilePath(m_previousMachine);
}
