//! The one bridge from C++ to the Sapling and Orchard libraries: bytes in, bytes out. It holds no wallet
//! rule and touches neither files nor the network.

mod bridge;
mod encryption;
mod guard;
mod orchard;
mod pool;
mod sapling;

/// Only the text of a failure crosses the bridge.
type Result<T> = std::result::Result<T, Box<dyn std::error::Error>>;

/// The value that a library decoded, or a failure that names `what` it could not decode.
fn valid<T>(decoded: Option<T>, what: &str) -> Result<T> {
    decoded.ok_or_else(|| format!("invalid {what}").into())
}
