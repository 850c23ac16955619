//! What the bridge asks of each pool. Keys arrive as their encodings and are decoded on every call.

use incrementalmerkletree::{Hashable, Level};
use rand::rngs::StdRng;
use zcash_note_encryption::{BatchDomain, Domain, note_bytes::NoteBytesData};
use zip32::{AccountId, DiversifierIndex, Scope};

use crate::Result;
use crate::bridge::ffi;
use crate::sapling::Parameters;

pub type Bytes32 = [u8; 32];
pub type RawAddress = [u8; 43];

pub trait Keys {
    type FullViewingKey;
    type IncomingViewingKey;
    type Address;

    fn decode_fvk(bytes: &[u8]) -> Result<Self::FullViewingKey>;
    fn decode_ivk(bytes: &[u8]) -> Result<Self::IncomingViewingKey>;
    fn decode_address(bytes: &RawAddress) -> Result<Self::Address>;

    fn spending_key(seed: &[u8], coin_type: u32, account: AccountId) -> Result<Vec<u8>>;
    fn full_viewing_key(spending_key: &[u8]) -> Result<Vec<u8>>;
    fn incoming_viewing_key(fvk: &[u8], scope: Scope) -> Result<Vec<u8>>;
    fn outgoing_viewing_key(fvk: &[u8], scope: Scope) -> Result<Bytes32>;

    fn find_address(ivk: &[u8], start: DiversifierIndex) -> Result<Option<(DiversifierIndex, RawAddress)>>;
    fn index_of(ivk: &[u8], address: &RawAddress) -> Result<Option<DiversifierIndex>>;
}

pub trait Tree {
    type Node: Hashable;

    fn decode_node(bytes: &Bytes32) -> Result<Self::Node>;
    fn encode_node(node: Self::Node) -> Bytes32;

    /// The parent of each pair of nodes that follow each other in `nodes`, all of them at `level`.
    fn combine_pairs(level: Level, nodes: &[Bytes32]) -> Result<Vec<Bytes32>>;
}

/// The types of a pool's note encryption, by the pool.
pub type Note<P> = <<P as Notes>::Domain as Domain>::Note;
pub type PreparedIvk<P> = <<P as Notes>::Domain as Domain>::IncomingViewingKey;
pub type Ovk<P> = <<P as Notes>::Domain as Domain>::OutgoingViewingKey;
pub type Commitment<P> = <<P as Notes>::Domain as Domain>::ExtractedCommitment;
pub type ValueCommitment<P> = <<P as Notes>::Domain as Domain>::ValueCommitment;

pub trait Notes {
    type Domain: BatchDomain<
            IncomingViewingKey: Sync,
            ExtractedCommitmentBytes: Into<Bytes32>,
            Memo = [u8; 512],
            NoteCiphertextBytes = NoteBytesData<580>,
            CompactNoteCiphertextBytes = NoteBytesData<52>,
        >;

    fn decode_note(note: &ffi::Note) -> Result<Note<Self>>;
    fn encode_note(note: &Note<Self>) -> ffi::Note;
    fn nullifier(note: &ffi::Note, fvk: &[u8], scope: Scope, position: u64) -> Result<Bytes32>;

    fn prepare_ivk(ivk: &[u8]) -> Result<PreparedIvk<Self>>;
    fn decode_ovk(ovk: Bytes32) -> Ovk<Self>;
    fn decode_cv(cv: &Bytes32) -> Result<ValueCommitment<Self>>;
    /// The domain that an output is encrypted in, and its note commitment.
    fn decode_output(output: &ffi::Output) -> Result<(Self::Domain, Commitment<Self>)>;

    /// A note with fresh randomness, and the encoding of a commitment to its value.
    fn random_note(payment: &ffi::Payment, rng: &mut StdRng) -> Result<(Note<Self>, Bytes32)>;
}

/// A bundle on its way: spends and outputs are added, then it is proved, then signed.
pub trait BundleBuilder {
    fn add_spend(&mut self, spending_key: &[u8], note: &ffi::Note, path: &ffi::Path) -> Result<()>;
    fn add_output(&mut self, payment: &ffi::Payment) -> Result<()>;
    fn prove(&mut self, parameters: Option<&Parameters>) -> Result<ffi::Bundle>;
    fn sign(&mut self, digest: Bytes32) -> Result<ffi::Bundle>;
}

pub const PROVED_ALREADY: &str = "the bundle has been proved already";
pub const NOT_PROVED: &str = "there is no proved bundle to sign";
pub const EMPTY_BUNDLE: &str = "the bundle is empty";
pub const FOREIGN_NOTE: &str = "the note is not the key's";
