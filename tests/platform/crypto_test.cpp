/*
 * Compares hashing, key derivation, authenticated encryption and signing with fixed expected
 * values, and checks that changed or unfit input is refused. The values can be fixed because key,
 * nonce, salt and digest are given and signing adds no randomness. Only the test of random numbers
 * has no fixed answer, so it looks at the set of numbers drawn. The in-place encryption is held
 * against the allocating one, whose output serves as its reference.
 */
#include <numeric>
#include <set>

#include "platform/codec/hex.h"
#include "platform/crypto/aead.h"
#include "platform/crypto/ecdsa.h"
#include "platform/crypto/hash.h"
#include "platform/crypto/kdf.h"
#include "platform/crypto/random.h"
#include "tests/support/results.h"
#include "tests/support/signatures.h"

namespace platform {
namespace {

using test::verify_signature;

TEST(Blake2b, HashesPiecesAsOne) {
  // The empty piece in the middle must leave the state as it is, so the result is the plain digest
  // of "abc".
  EXPECT_EQ(to_hex(Blake2b(64).update(bytes_of("a")).update({}).update(bytes_of("bc")).finish<64>()),
            "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
            "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923");
}

TEST(Argon2id, MatchesThePublishedKeyAndTellsARefusal) {
  const Argon2Costs costs = {.memory_kib = 256, .passes = 2, .lanes = 2};
  EXPECT_EQ(to_hex(must(argon2id(bytes_of("password"), bytes_of("somesalt"), costs))),
            "6d093c501fd5999645e0ea3bf620d7b8be7fd2db59c20d9fff9539da2bf57037");
  // One lane and sixteen bytes of salt, as the wallet writes, take other code to the same key.
  EXPECT_EQ(to_hex(must(argon2id(bytes_of("password"), bytes_of("sixteen byte sal"), {256, 2, 1}))),
            "2fb9bc89b82f4cdc95b83a555d03c3ff93ce93ed6ab98cbc5d98c6b9e6e7b377");
  // An empty password is allowed, while an empty salt is refused with a message. Argon2 wants at
  // least eight bytes of salt, which "somesalt" just meets.
  EXPECT_THAT(argon2id({}, bytes_of("somesalt"), costs), Succeeds());
  EXPECT_THAT(argon2id(bytes_of("password"), {}, costs), FailsWith("salt is too short"));
}

TEST(Aead, MatchesThePublishedTagAndRefusesAnyChange) {
  AeadKey key;
  AeadNonce nonce;
  std::iota(key.begin(), key.end(), 0x80);
  std::iota(nonce.begin(), nonce.end(), 0x40);
  const Bytes associated = from_hex("50515253c0c1c2c3c4c5c6c7").value();
  const std::string_view message =
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen "
      "would be it.";

  Bytes sealed = aead_encrypt(key, nonce, bytes_of(message), associated).value();
  // The tag is the last sixteen bytes of the sealed text, hence 32 hex digits at its end.
  EXPECT_THAT(to_hex(sealed), testing::EndsWith("c0875924c1c7987947deafd8780acf49"));
  EXPECT_EQ(text_of(aead_decrypt(key, nonce, sealed, associated).value()), message);

  EXPECT_FALSE(aead_decrypt(key, nonce, sealed, {}));
  // Fifteen bytes cannot even hold the tag, so there is no ciphertext length to work out from
  // them.
  EXPECT_FALSE(aead_decrypt(key, nonce, ByteView(sealed).first(15), associated));
  // This damages the ciphertext and not the tag. It comes last because `sealed` stays damaged.
  sealed[0] ^= 1;
  EXPECT_FALSE(aead_decrypt(key, nonce, sealed, associated));
}

TEST(Aead, InPlaceGivesTheSameCiphertextAndTag) {
  AeadKey key;
  std::iota(key.begin(), key.end(), 1);
  const AeadNonce nonce{7};
  const ByteView associated = bytes_of("the header");
  const std::string message(1000, 'm');
  const Bytes sealed = aead_encrypt(key, nonce, bytes_of(message), associated).value();

  SecretBytes text(message.begin(), message.end());
  const AeadTag tag = aead_encrypt_in_place(key, nonce, text, associated).value();
  // The in-place call hands the tag back separately. Appending it gives the layout that
  // aead_encrypt returns and aead_decrypt_in_place expects.
  text.insert(text.end(), tag.begin(), tag.end());
  EXPECT_TRUE(std::ranges::equal(text, sealed));

  // The forgery is tried on a copy, since decrypting in place may change its buffer and `text` is
  // still needed for the good case.
  SecretBytes forged = text;
  forged[3] ^= 1;
  EXPECT_FALSE(aead_decrypt_in_place(key, nonce, forged, associated));
  ASSERT_TRUE(aead_decrypt_in_place(key, nonce, text, associated));
  // Equality with the 1000 byte message also shows that decryption took the sixteen bytes of the
  // tag off the end of the buffer.
  EXPECT_EQ(std::string(text.begin(), text.end()), message);
}

TEST(Ecdsa, SignsDeterministicallyAndVerifies) {
  Bytes32 one{};
  // The number is big-endian, so a one in the last byte makes the secret key 1.
  one.back() = 1;
  const SecretKey key = SecretKey::from_bytes(one).value();
  const Bytes32 digest = sha256(bytes_of("Satoshi Nakamoto"));
  const Bytes signature = key.sign(digest);
  // A fixed signature can only match if the nonce comes from the key and the digest. The encoding
  // is DER: the first integer starts with 0x93, whose top bit is set, so a zero byte goes before
  // it and its length is 0x21 instead of 0x20.
  EXPECT_EQ(to_hex(signature),
            "3045022100934b1ea10a4b3c1757e2b0c017d0b6143ce3c9a7e6a4a49860d7a6ab210ee3d8"
            "02202442ce9d2b916064108014783e923ec36b49743e2ffa1c4496f01a512aafd9e5");

  EXPECT_TRUE(verify_signature(key.public_key(), digest, signature));
  EXPECT_FALSE(verify_signature(key.public_key(), one, signature));
  // Adding one to the key 1 gives the valid key 2, whose public key must not accept the signature
  // of key 1.
  EXPECT_FALSE(verify_signature(key.tweak_add(one)->public_key(), digest, signature));
  EXPECT_FALSE(verify_signature({}, digest, {}));
}

TEST(Random, DrawsEveryNumberBelowTheBoundAndNoOther) {
  std::set<std::uint32_t> drawn;
  // With 1000 draws the chance that one of the three numbers never comes up is below 10^-170, so
  // the test does not fail by bad luck.
  for (int draw = 0; draw < 1000; ++draw) drawn.insert(random_below(3));
  EXPECT_THAT(drawn, testing::ElementsAre(0, 1, 2));
}

}  // namespace
}  // namespace platform
