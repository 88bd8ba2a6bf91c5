// A cpp-httplib server on 127.0.0.1 (a free port picked by the OS) for WebRequest tests:
// a 2 MiB song sent in slices, a 404, a silent endpoint and redirects; plain or TLS with a
// throwaway self-signed certificate made here (MakeSelfSignedCert).
#pragma once

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace pj::test {

inline std::string SongBytes() {
    std::string s(2 << 20, '\0');
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 131) >> 3);
    return s;
}

// Writes a P-256 key and a one-hour self-signed certificate for IP 127.0.0.1 as PEM files.
inline bool MakeSelfSignedCert(const std::string& certPath, const std::string& keyPath) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* x = X509_new();
    bool ok = key != nullptr && x != nullptr;
    if (ok) {
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        X509_gmtime_adj(X509_getm_notBefore(x), -60);
        X509_gmtime_adj(X509_getm_notAfter(x), 3600);
        X509_set_pubkey(x, key);
        X509_NAME* name = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(x, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
        for (auto [nid, value] :
             {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            ok = ok && ext != nullptr && X509_add_ext(x, ext, -1) == 1;
            X509_EXTENSION_free(ext);
        }
        ok = ok && X509_sign(x, key, EVP_sha256()) > 0;
    }
    if (ok) {
        BIO* cert = BIO_new_file(certPath.c_str(), "w");
        BIO* priv = BIO_new_file(keyPath.c_str(), "w");
        ok = cert && priv && PEM_write_bio_X509(cert, x) == 1 &&
             PEM_write_bio_PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        BIO_free(cert);
        BIO_free(priv);
    }
    X509_free(x);
    EVP_PKEY_free(key);
    return ok;
}

class LoopbackServer {
public:
    // With a certificate and key: TLS (https://) instead of plain http.
    explicit LoopbackServer(const std::string& certPath = {}, const std::string& keyPath = {})
        : song_(SongBytes()), server_(certPath.empty() ? std::make_unique<httplib::Server>()
                                                       : std::make_unique<httplib::SSLServer>(certPath.c_str(), keyPath.c_str())),
          scheme_(certPath.empty() ? "http" : "https") {
        httplib::Server& server = *server_;
        // One request per connection: a kept-alive idle connection would hold stop() for seconds.
        server.set_keep_alive_max_count(1);
        server.Get("/song.mp3", [this](const httplib::Request&, httplib::Response& res) {
            // Sent in slices with pauses so the client sees the download part-way.
            res.set_content_provider(song_.size(), "audio/mpeg", [this](size_t offset, size_t, httplib::DataSink& sink) {
                const size_t n = std::min<size_t>(128 * 1024, song_.size() - offset);
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
                sink.write(song_.data() + offset, n);
                return true;
            });
        });
        server.Get("/missing.bin", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such song", "text/plain");
        });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 300 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        server.Get("/to-song", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/song.mp3"); });
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        stopping_ = true;
        server_->stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path; }
    const std::string& song() const { return song_; }

private:
    std::string song_;
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
    std::thread thread_;
};

} // namespace pj::test
