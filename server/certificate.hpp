// The server's TLS identity. On first start a self-signed certificate and its key are
// written into the data folder; the game trusts that certificate through its CA-file
// setting.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace server {

// Writes a new P-256 key (mode 0600) and a self-signed certificate valid for ten years,
// whose subject alternative names are the given IP addresses and DNS names. Throws
// std::runtime_error naming the file on failure; never leaves a half-written pair behind.
void GenerateSelfSignedCertificate(const std::filesystem::path& certFile,
                                   const std::filesystem::path& keyFile,
                                   const std::vector<std::string>& ipAddresses,
                                   const std::vector<std::string>& dnsNames);

}  // namespace server
