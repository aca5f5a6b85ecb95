#pragma once
// A self-signed certificate made at run time for the tests' local TLS server, so no
// key material is checked in and none expires.
#include <string>
#include <vector>

namespace engine::testing {

struct CertificateRequest {
    std::vector<std::string> dnsNames;  // subject alternative names
    std::vector<std::string> ipAddresses;
    std::string commonName = "localhost";
};

// Writes a PEM certificate and its PEM private key (P-256) to the two paths; false,
// with the reason, on failure.
bool MakeSelfSignedCertificate(const CertificateRequest& request, const std::string& certPath,
                               const std::string& keyPath, std::string* error);

}  // namespace engine::testing
