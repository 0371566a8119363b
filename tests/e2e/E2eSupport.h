// What every end-to-end test of Glimmet.exe shares: where the exe is, and a fixture that starts each test from a
// clean slate and ends the programs it started.
#pragma once

#include "TestDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace e2e {

// Glimmet.exe is built into the folder of the test binary.
std::wstring GlimmetExePath();
bool GlimmetExeExists();

// Removes what the program keeps between runs: HKLM\SOFTWARE\Glimmet (and the copy Windows' registry
// virtualisation keeps under HKCU), the policy keys of the machine and the user, the "Glimmet" start-with-Windows
// values of the user and the machine, and %APPDATA%\Glimmet.
// Returns what went wrong, or an empty text.
std::wstring ResetProductState();
// Leaves HKLM\SOFTWARE\Glimmet (made when missing) readable by everyone and writable by nobody, as a locked-down
// machine has it; ResetProductState hands the rights back. False when it could not.
bool LockMachineKey();

class ProductTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts Glimmet.exe; the test fails when it cannot. TearDown ends it if it is still running.
    testdriver::ChildProcess& StartGlimmet(const std::vector<std::wstring>& args = {});
    // Starts any program, ended in TearDown likewise.
    testdriver::ChildProcess& StartProgram(const std::wstring& exe, const std::vector<std::wstring>& args = {});

private:
    std::vector<std::unique_ptr<testdriver::ChildProcess>> children_;
};

} // namespace e2e
