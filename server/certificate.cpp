/*
 * Makes an EC key and a certificate signed with that same key, then stores both as PEM files. The
 * certificate is filled in field by field, and signing comes last because the signature covers
 * what was set before it. Both PEM texts are built in memory before the disk is touched, so a
 * failing OpenSSL call leaves existing files as they were. Failures surface as exceptions, and the
 * owning pointers release the OpenSSL objects on the way out.
 */
#include "server/certificate.hpp"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace server {
namespace {

struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
    void operator()(ASN1_INTEGER* p) const { ASN1_INTEGER_free(p); }
    void operator()(BIGNUM* p) const { BN_free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

// Turns a failed OpenSSL result into an exception, so the steps can run in a straight line; a
// false `ok` with "signing" gives "certificate: signing failed".
void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("certificate: ") + what + " failed");
}

// The certificate is passed as both issuer and subject of the context, since it signs itself.
// `X509_add_ext` stores a copy, so `ext` is still ours to free, and -1 appends it after the
// extensions already there.
void AddExtension(X509* cert, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    Owned<X509_EXTENSION> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str()));
    Require(ext != nullptr, "extension");
    Require(X509_add_ext(cert, ext.get(), -1) == 1, "adding an extension");
}

// The BIO keeps ownership of the buffer and does not end it with a zero byte, so the text is
// copied out by its length.
std::string Pem(BIO* bio) {
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(n));
}

void WriteFile(const std::filesystem::path& file, const std::string& text, mode_t mode) {
    // The temporary file sits beside the target, so the final rename stays within one folder.
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) throw std::runtime_error(file.string() + ": cannot create");
    std::size_t done = 0;
    // `write` may take fewer bytes than asked: if it takes 1000 of 1700, the next round sends the
    // remaining 700 from offset 1000.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            std::filesystem::remove(tmp);
            throw std::runtime_error(file.string() + ": short write");
        }
        done += static_cast<std::size_t>(n);
    }
    // The data is flushed before the rename, so the final name does not come to point at contents
    // still waiting to reach the disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        std::filesystem::remove(tmp);
        throw std::runtime_error(file.string() + ": cannot flush");
    }
    std::filesystem::rename(tmp, file);
}

}  // namespace

void GenerateSelfSignedCertificate(const std::filesystem::path& certFile,
                                   const std::filesystem::path& keyFile,
                                   const std::vector<std::string>& ipAddresses,
                                   const std::vector<std::string>& dnsNames) {
    Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    Require(key != nullptr, "key generation");

    Owned<X509> cert(X509_new());
    Require(cert != nullptr, "X509_new");
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    Require(X509_set_version(cert.get(), 2) == 1, "version");
    unsigned char serial[16];
    Require(RAND_bytes(serial, sizeof serial) == 1, "serial");
    serial[0] &= 0x7f;  // a positive serial number
    // The bytes are read most significant first, so the mask above acts on the top bit: a first
    // byte of 0xff becomes 0x7f.
    Owned<BIGNUM> bn(BN_bin2bn(serial, sizeof serial, nullptr));
    Require(bn != nullptr, "serial");
    Require(BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert.get())) != nullptr, "serial");
    // Starting an hour in the past lets a client whose clock runs a little behind accept the new
    // certificate.
    Require(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr, "validity");
    Require(X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3650L * 24 * 3600) != nullptr,
            "validity");
    Require(X509_set_pubkey(cert.get(), key.get()) == 1, "public key");
    // `name` points into the certificate and must not be freed. Using it as the issuer too is what
    // marks the certificate as self-issued.
    X509_NAME* name = X509_get_subject_name(cert.get());
    Require(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>("xiuxian-server"), -1,
                                       -1, 0) == 1,
            "subject");
    Require(X509_set_issuer_name(cert.get(), name) == 1, "issuer");

    std::string san;
    for (const std::string& ip : ipAddresses) san += (san.empty() ? "IP:" : ",IP:") + ip;
    for (const std::string& dns : dnsNames) san += (san.empty() ? "DNS:" : ",DNS:") + dns;
    // Self-signed and used as its own trust anchor, as `openssl req -x509` makes them.
    AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    AddExtension(cert.get(), NID_ext_key_usage, "serverAuth");
    // The "hash" form is computed from the certificate's public key, so this must come after
    // `X509_set_pubkey`.
    AddExtension(cert.get(), NID_subject_key_identifier, "hash");
    if (!san.empty()) AddExtension(cert.get(), NID_subject_alt_name, san);
    Require(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing");

    Owned<BIO> keyBio(BIO_new(BIO_s_mem()));
    Owned<BIO> certBio(BIO_new(BIO_s_mem()));
    Require(keyBio && certBio, "BIO_new");
    // No cipher is given, so the key is stored unencrypted and loads without a passphrase; the
    // file mode is what limits who can read it.
    Require(PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                     nullptr) == 1,
            "writing the key");
    Require(PEM_write_bio_X509(certBio.get(), cert.get()) == 1, "writing the certificate");
    // Key first: a certificate without its key would be taken as a complete pair.
    WriteFile(keyFile, Pem(keyBio.get()), 0600);
    WriteFile(certFile, Pem(certBio.get()), 0644);
}

}  // namespace server
