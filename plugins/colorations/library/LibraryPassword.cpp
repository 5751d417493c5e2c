/*
 * Turns a password into a salted PBKDF2 text and checks a typed password against such a text.
 * HashLibraryPassword draws a salt, derives 32 bytes and joins the parts with '$';
 * VerifyLibraryPassword splits that text, derives again with its salt and count, and compares the
 * bytes. A stored text without the prefix skips the derivation and is compared directly.
 */
#include "plugins/colorations/library/LibraryPassword.h"

#include <Poco/Base64Decoder.h>
#include <Poco/Base64Encoder.h>
#include <Poco/HMACEngine.h>
#include <Poco/PBKDF2Engine.h>
#include <Poco/RandomStream.h>
#include <Poco/SHA2Engine.h>

#include <charconv>
#include <sstream>
#include <vector>

namespace {

constexpr const char* kPrefix = "pbkdf2-sha256$";
// Used only for new hashes: each stored text carries its own count, so raising this up to
// kMostIterations leaves earlier hashes verifiable.
constexpr unsigned kIterations = 100000;
// A stored count beyond this is not one of ours and would only burn time.
constexpr unsigned kMostIterations = 10000000;

// SHA-256 with the block and digest sizes the HMAC engine asks of its hash.
class Sha256Engine : public Poco::SHA2Engine
{
public:
    enum { BLOCK_SIZE = 64, DIGEST_SIZE = 32 };
    Sha256Engine() : Poco::SHA2Engine(SHA_256) {}
};

using Engine = Poco::PBKDF2Engine<Poco::HMACEngine<Sha256Engine>>;

std::string Base64(const std::string& bytes)
{
    std::ostringstream out;
    Poco::Base64Encoder encoder(out);
    // Poco otherwise breaks long output into lines, and the stored text must stay in one piece.
    encoder.rdbuf()->setLineLength(0);
    encoder << bytes;
    // Writes the last partial group and its padding; 16 salt bytes give 24 characters.
    encoder.close();
    return out.str();
}

bool FromBase64(std::string_view text, std::string& bytes)
{
    try {
        std::istringstream in{std::string(text)};
        Poco::Base64Decoder decoder(in);
        bytes.assign(std::istreambuf_iterator<char>(decoder), std::istreambuf_iterator<char>());
        return !in.bad();
    } catch (const std::exception&) {
        return false;
    }
}

std::string Derive(std::string_view password, const std::string& salt, unsigned iterations)
{
    Engine engine(salt, iterations, 32);
    engine.update(password.data(), static_cast<unsigned>(password.size()));
    const auto& digest = engine.digest();
    return std::string(digest.begin(), digest.end());
}

// Collects differences with OR instead of returning at the first one; unequal sizes start diff at
// 1, which no later step can clear.
bool SameBytes(std::string_view a, std::string_view b)
{
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return diff == 0;
}

} // namespace

std::string HashLibraryPassword(std::string_view password)
{
    std::string salt(16, '\0');
    Poco::RandomInputStream random;
    random.read(salt.data(), static_cast<std::streamsize>(salt.size()));
    return std::string(kPrefix) + std::to_string(kIterations) + "$" + Base64(salt) + "$" +
           Base64(Derive(password, salt, kIterations));
}

bool VerifyLibraryPassword(std::string_view typed, std::string_view stored)
{
    if (stored.rfind(kPrefix, 0) != 0)
        return SameBytes(typed, stored);
    std::string_view rest = stored.substr(std::string_view(kPrefix).size());
    const size_t first = rest.find('$');
    const size_t second = first == std::string_view::npos ? first : rest.find('$', first + 1);
    if (second == std::string_view::npos)
        return false;
    unsigned iterations = 0;
    // For "100000$abcd$..." first is 6 and second is 11, so the salt text is the four characters
    // from 7. The number must end exactly at first, which refuses a count such as "12x".
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + first, iterations);
    std::string salt, hash;
    if (ec != std::errc() || end != rest.data() + first || iterations == 0 || iterations > kMostIterations ||
        !FromBase64(rest.substr(first + 1, second - first - 1), salt) ||
        !FromBase64(rest.substr(second + 1), hash) || hash.size() != 32)
        return false;
    return SameBytes(Derive(typed, salt, iterations), hash);
}
