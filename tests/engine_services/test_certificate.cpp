/*
 * Builds a short-lived P-256 key and a certificate signed with that same key, then writes both as
 * PEM files. The steps run in the order OpenSSL needs: public key and names first, extensions
 * next, and the signature last, since it covers all that was set before it. One deleter ties the
 * OpenSSL objects and the files to unique_ptr, so an early return on failure releases whatever was
 * already made.
 */
#include "tests/engine_services/test_certificate.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace engine::testing {
namespace {

// unique_ptr skips its deleter for null, so a failed fopen never reaches fclose.
struct Deleter {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool AddExtension(X509* cert, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are the same certificate. The "hash" key identifier is computed from its
    // public key, so the key must be set before this runs.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, Deleter> ext(
        X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str()));
    // X509_add_ext stores a copy, so ext still frees its own object.
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

}  // namespace

bool MakeSelfSignedCertificate(const CertificateRequest& request, const std::string& certPath,
                               const std::string& keyPath, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    std::unique_ptr<EVP_PKEY, Deleter> key(EVP_EC_gen("P-256"));
    if (!key) return fail("key generation failed");
    std::unique_ptr<X509, Deleter> cert(X509_new());
    if (!cert) return fail("X509_new failed");
    // Versions count from 0: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    // Starting an hour in the past tolerates a small clock difference.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(request.commonName.c_str()),
                               -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);

    std::string san;
    for (const std::string& d : request.dnsNames) san += (san.empty() ? "" : ",") + ("DNS:" + d);
    for (const std::string& ip : request.ipAddresses)
        san += (san.empty() ? "" : ",") + ("IP:" + ip);
    if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !AddExtension(cert.get(), NID_subject_key_identifier, "hash") ||
        (!san.empty() && !AddExtension(cert.get(), NID_subject_alt_name, san))) {
        return fail("adding an extension failed");
    }
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return fail("signing failed");

    std::unique_ptr<std::FILE, Deleter> certFile(std::fopen(certPath.c_str(), "wb"));
    if (!certFile || PEM_write_X509(certFile.get(), cert.get()) != 1) {
        return fail("writing the certificate failed");
    }
    std::unique_ptr<std::FILE, Deleter> keyFile(std::fopen(keyPath.c_str(), "wb"));
    if (!keyFile || PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                         nullptr) != 1) {
        return fail("writing the key failed");
    }
    return true;
}

}  // namespace engine::testing
