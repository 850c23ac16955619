// What the sources of this folder share for calling the crate. No other file includes it.
#pragma once

#include "pools/src/bridge.rs.h"
#include "rust/cxx.h"
#include "zcash/pools/bundle.h"

namespace zcash::bridge {

template <class Pool>
constexpr ffi::Pool POOL = IS_SAPLING<Pool> ? ffi::Pool::Sapling : ffi::Pool::Orchard;

/// Reaches into the types whose values only the crate may vouch for.
struct Access {
  template <class T, class Encoding>
  static T make(const Encoding& vouched_for) {
    return T(vouched_for);
  }

  static const ffi::Parameters& keys(const SaplingParameters& parameters) { return *parameters.keys_; }
};

/// The value of a call into the crate, or its failure.
template <class Call>
auto attempt(Call call) -> Result<decltype(call())> {
  try {
    if constexpr (std::is_void_v<decltype(call())>) {
      call();
      return {};
    } else {
      return call();
    }
  } catch (const rust::Error& error) {
    return fail(Error{error.what()});
  }
}

/// The value of a call whose arguments are known to be valid.
template <class Call>
auto expect(Call call, std::source_location where = std::source_location::current()) {
  auto result = attempt(call);
  if (!result) platform::panic(result.error().message, where);
  return std::move(*result);
}

inline rust::Slice<const std::uint8_t> slice(ByteView bytes) { return {bytes.data(), bytes.size()}; }

template <class T>
rust::Slice<const T> items(const std::vector<T>& list) {
  return {list.data(), list.size()};
}

/// `bytes` must have the secret's size.
template <class Secret>
Secret secret_of(ByteView bytes) {
  invariant(bytes.size() == Secret::size(), "a key has the wrong size");
  return Secret(bytes.first<Secret::size()>());
}

template <class Secret>
Secret secret_of(const rust::Vec<std::uint8_t>& bytes) {
  return secret_of<Secret>(ByteView(bytes.data(), bytes.size()));
}

inline ffi::Note to_ffi(const SaplingNote& note) {
  return {.recipient = note.recipient.bytes(),
          .value = note.value,
          .rseed = note.rseed,
          .before_zip212 = note.before_zip212};
}

inline ffi::Note to_ffi(const OrchardNote& note) {
  return {.recipient = note.recipient.bytes(), .value = note.value, .rho = note.rho, .rseed = note.rseed};
}

/// Points into `payment`.
template <class Pool>
ffi::Payment to_ffi(const Payment<Pool>& payment) {
  ffi::Payment result{.recipient = payment.recipient.bytes(), .value = payment.value, .memo = payment.memo};
  if (payment.ovk) result.ovk = slice(*payment.ovk);
  return result;
}

inline ffi::Output to_ffi(const EncryptedNote& note, const Bytes32& rho = {}) {
  return {note.cv, note.commitment, note.ephemeral_key, note.enc_ciphertext, note.out_ciphertext, rho};
}

inline ffi::Output to_ffi(const OrchardAction& action) { return to_ffi(action, action.nullifier); }

/// The output with zeros for what authorises it.
template <class Pool>
typename Pool::Output output_of(const ffi::Output& raw) {
  typename Pool::Output output{
      {raw.cv, raw.commitment, raw.ephemeral_key, raw.enc_ciphertext, raw.out_ciphertext}};
  if constexpr (!IS_SAPLING<Pool>) output.nullifier = raw.rho;
  return output;
}

}  // namespace zcash::bridge
