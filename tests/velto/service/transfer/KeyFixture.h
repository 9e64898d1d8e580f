// KEY.DAT fixtures made by make_key_file.py with RSA keys of their own, and the transfer-file oracle
// (transfer_oracle.py) that plays the tax service holding the private exponent.
#pragma once

#include "tests/support/TempDir.h"

#include <string>

#include "tests/support/Oracle.h"

namespace transfertest {

struct TestKeyFile {
    std::string path;
    std::string n, e, d;  // lowercase hexadecimal
};

// Writes a certificate to path; extraArgs go to make_key_file.py as they are (already quoted).
TestKeyFile MakeKeyFile(const std::string& path, const std::string& extraArgs = {});

// The value of a top-level member of a one-line JSON object printed by the scripts (strings without
// quotes, numbers and booleans as written).
std::string JsonField(const std::string& json, const std::string& name);

// Runs transfer_oracle.py with the arguments (already quoted).
testsupport::CommandResult TransferOracle(const std::string& args);

using testsupport::ReadFileBytes;

}  // namespace transfertest
