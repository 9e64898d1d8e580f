// Protected storage of passwords kept in settings files: AES-256-GCM under a random key from a
// per-installation key file (mode 0600, created on first use) that never lies in a settings file.
// A protected value is written as standard Base64 of version byte, nonce, cipher text and tag.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::win {

class SecretStore {
public:
    explicit SecretStore(std::string keyFilePath);

    // The installation's store: the key file "secret.key" in the program folder.
    static SecretStore ForProgramFolder();

    // The protected Base64 text of `plain`, bound to `label` (the setting's name, so that a value
    // cannot be moved to another key). Creates the key file when missing; nullopt when it cannot.
    std::optional<std::string> Protect(std::string_view plain, std::string_view label) const;

    // The plain text of a value Protect made with the same label; nullopt when the value is not in
    // that form (for example a value from before protection) or the key is missing or wrong.
    std::optional<std::string> Unprotect(std::string_view stored, std::string_view label) const;

    // True when the value has the protected form (whether or not this key opens it), so a caller
    // can tell a value whose key was lost from a value written before protection.
    static bool LooksProtected(std::string_view stored);

    const std::string& KeyFilePath() const { return keyFilePath_; }

private:
    std::string keyFilePath_;

    std::optional<std::string> ReadKey() const;
    std::optional<std::string> ReadOrCreateKey() const;
};

}  // namespace platform::win
