//! What C++ calls; the headers beside this crate say what each function means. Every function returns a
//! `Result` and runs under a guard. A key comes back in a vector, which the allocator wipes, and a value that
//! may be missing as a vector of none or one.

use incrementalmerkletree::{Hashable, Level};
use zip32::{AccountId, DiversifierIndex, Scope};

use crate::guard::{guard, guard_secrets};
use crate::orchard::{self, Orchard};
use crate::pool::{self, Bytes32, Keys, Notes, RawAddress, Tree};
use crate::sapling::{self, Parameters, Sapling};
use crate::{Result, encryption, valid};

#[cxx::bridge(namespace = "zcash::ffi")]
pub mod ffi {
    enum Pool {
        Sapling,
        Orchard,
    }

    struct Key<'a> {
        bytes: &'a [u8],
    }

    struct IndexedAddress {
        index: [u8; 11],
        address: [u8; 43],
    }

    struct Note {
        recipient: [u8; 43],
        value: u64,
        /// Orchard only.
        rho: [u8; 32],
        rseed: [u8; 32],
        /// Sapling only.
        before_zip212: bool,
    }

    struct Payment<'a> {
        recipient: [u8; 43],
        value: u64,
        memo: [u8; 512],
        /// Empty when there is none.
        ovk: &'a [u8],
    }

    struct Opened {
        output: usize,
        key: usize,
        note: Note,
        memo: [u8; 512],
    }

    struct Path {
        position: u32,
        siblings: [[u8; 32]; 32],
    }

    struct Spend {
        cv: [u8; 32],
        nullifier: [u8; 32],
        rk: [u8; 32],
        signature: [u8; 64],
    }

    struct Output {
        cv: [u8; 32],
        commitment: [u8; 32],
        ephemeral_key: [u8; 32],
        enc_ciphertext: [u8; 580],
        out_ciphertext: [u8; 80],
        /// Orchard only: the nullifier of the same action.
        rho: [u8; 32],
    }

    /// In Orchard, the spend and the output of one index are an action.
    struct Bundle {
        spends: Vec<Spend>,
        outputs: Vec<Output>,
        /// Orchard only.
        flags: u8,
        value_balance: i64,
        anchor: [u8; 32],
        /// Sapling: the spends' proofs, then the outputs'. Orchard: the one proof.
        proofs: Vec<u8>,
        binding_signature: [u8; 64],
    }

    extern "Rust" {
        fn spending_key(pool: Pool, seed: &[u8], coin_type: u32, account: u32) -> Result<Vec<u8>>;
        fn full_viewing_key(pool: Pool, spending_key: &[u8]) -> Result<Vec<u8>>;
        fn incoming_viewing_key(pool: Pool, fvk: &[u8], internal: bool) -> Result<Vec<u8>>;
        fn outgoing_viewing_key(pool: Pool, fvk: &[u8], internal: bool) -> Result<Vec<u8>>;
        fn unwrap_extended_fvk(bytes: &[u8]) -> Result<Vec<u8>>;
        fn check_full_viewing_key(pool: Pool, bytes: &[u8]) -> Result<()>;
        fn check_incoming_viewing_key(pool: Pool, bytes: &[u8]) -> Result<()>;
        fn check_address(pool: Pool, bytes: &[u8; 43]) -> Result<()>;
        fn find_address(pool: Pool, ivk: &[u8], start: &[u8; 11]) -> Result<Vec<IndexedAddress>>;
        fn index_of(pool: Pool, ivk: &[u8], address: &[u8; 43]) -> Result<Vec<IndexedAddress>>;

        fn check_node(pool: Pool, bytes: &[u8; 32]) -> Result<()>;
        fn empty_leaf(pool: Pool) -> Result<[u8; 32]>;
        fn combine(pool: Pool, level: u8, left: &[u8; 32], right: &[u8; 32]) -> Result<[u8; 32]>;
        /// `nodes` and the answer are 32 bytes to a node.
        fn combine_pairs(pool: Pool, level: u8, nodes: &[u8]) -> Result<Vec<u8>>;

        fn check_note(pool: Pool, note: &Note) -> Result<()>;
        fn check_orchard_randomness(rho: &[u8; 32], rseed: &[u8; 32]) -> Result<()>;
        fn commitment(pool: Pool, note: &Note) -> Result<[u8; 32]>;
        fn nullifier(pool: Pool, note: &Note, fvk: &[u8], internal: bool, position: u64) -> Result<[u8; 32]>;
        fn decrypt(pool: Pool, ivks: &[Key], outputs: &[Output], spread: bool) -> Result<Vec<Opened>>;
        fn recover(pool: Pool, ovk: &[u8], output: &Output) -> Result<Vec<Opened>>;
        fn encrypt(pool: Pool, payments: &[Payment]) -> Result<Vec<Output>>;
    }

    extern "Rust" {
        type Parameters;

        fn read_parameters(spend: &[u8], output: &[u8]) -> Result<Box<Parameters>>;
        fn verify_sapling(bundle: &Bundle, digest: &[u8; 32], parameters: &Parameters) -> Result<()>;
        fn verify_orchard(bundle: &Bundle, digest: &[u8; 32], branch_id: u32) -> Result<()>;
        fn build_orchard_proving_key(branch_id: u32) -> Result<bool>;
    }

    extern "Rust" {
        type BundleBuilder;

        fn new_bundle_builder(pool: Pool, branch_id: u32, anchor: &[u8; 32]) -> Result<Box<BundleBuilder>>;
        fn add_spend(&mut self, spending_key: &[u8], note: &Note, path: &Path) -> Result<()>;
        fn add_output(&mut self, payment: &Payment) -> Result<()>;
        fn prove(&mut self) -> Result<Bundle>;
        fn prove_with(&mut self, parameters: &Parameters) -> Result<Bundle>;
        fn sign(&mut self, digest: &[u8; 32]) -> Result<Bundle>;
    }
}

use ffi::{Bundle, IndexedAddress, Key, Note, Opened, Output, Path, Payment, Pool};

/// The closure that evaluates `$body` with the type `$P` standing for the pool that `$pool` names.
macro_rules! in_pool {
    ($pool:expr, $P:ident => $body:expr) => {
        || {
            if $pool == Pool::Sapling {
                type $P = Sapling;
                $body
            } else {
                type $P = Orchard;
                $body
            }
        }
    };
}

impl Payment<'_> {
    pub fn ovk(&self) -> Option<Bytes32> {
        self.ovk.try_into().ok()
    }
}

impl Path {
    pub fn nodes<P: Tree>(&self) -> Result<Vec<P::Node>> {
        self.siblings.iter().map(P::decode_node).collect()
    }
}

impl IndexedAddress {
    fn new((index, address): (DiversifierIndex, RawAddress)) -> Self {
        Self { index: *index.as_bytes(), address }
    }
}

fn scope(internal: bool) -> Scope {
    if internal { Scope::Internal } else { Scope::External }
}

fn spending_key(pool: Pool, seed: &[u8], coin_type: u32, account: u32) -> Result<Vec<u8>> {
    let account = valid(AccountId::try_from(account).ok(), "account")?;
    guard_secrets(in_pool!(pool, P => P::spending_key(seed, coin_type, account)))
}

fn full_viewing_key(pool: Pool, spending_key: &[u8]) -> Result<Vec<u8>> {
    guard_secrets(in_pool!(pool, P => P::full_viewing_key(spending_key)))
}

fn incoming_viewing_key(pool: Pool, fvk: &[u8], internal: bool) -> Result<Vec<u8>> {
    guard(in_pool!(pool, P => P::incoming_viewing_key(fvk, scope(internal))))
}

fn outgoing_viewing_key(pool: Pool, fvk: &[u8], internal: bool) -> Result<Vec<u8>> {
    guard(in_pool!(pool, P => P::outgoing_viewing_key(fvk, scope(internal)))).map(Vec::from)
}

fn unwrap_extended_fvk(bytes: &[u8]) -> Result<Vec<u8>> {
    guard(|| sapling::unwrap_extended_fvk(bytes))
}

fn check_full_viewing_key(pool: Pool, bytes: &[u8]) -> Result<()> {
    guard(in_pool!(pool, P => P::decode_fvk(bytes).map(drop)))
}

fn check_incoming_viewing_key(pool: Pool, bytes: &[u8]) -> Result<()> {
    guard(in_pool!(pool, P => P::decode_ivk(bytes).map(drop)))
}

fn check_address(pool: Pool, bytes: &RawAddress) -> Result<()> {
    guard(in_pool!(pool, P => P::decode_address(bytes).map(drop)))
}

fn find_address(pool: Pool, ivk: &[u8], start: &[u8; 11]) -> Result<Vec<IndexedAddress>> {
    let found = guard(in_pool!(pool, P => P::find_address(ivk, (*start).into())))?;
    Ok(Vec::from_iter(found.map(IndexedAddress::new)))
}

fn index_of(pool: Pool, ivk: &[u8], address: &RawAddress) -> Result<Vec<IndexedAddress>> {
    let index = guard(in_pool!(pool, P => P::index_of(ivk, address)))?;
    Ok(Vec::from_iter(index.map(|index| IndexedAddress::new((index, *address)))))
}

fn check_node(pool: Pool, bytes: &Bytes32) -> Result<()> {
    guard(in_pool!(pool, P => P::decode_node(bytes).map(drop)))
}

fn empty_leaf(pool: Pool) -> Result<Bytes32> {
    guard(in_pool!(pool, P => Ok(P::encode_node(Hashable::empty_leaf()))))
}

fn combine(pool: Pool, level: u8, left: &Bytes32, right: &Bytes32) -> Result<Bytes32> {
    guard(in_pool!(pool, P => {
        let parent = Hashable::combine(Level::from(level), &P::decode_node(left)?, &P::decode_node(right)?);
        Ok(P::encode_node(parent))
    }))
}

fn combine_pairs(pool: Pool, level: u8, nodes: &[u8]) -> Result<Vec<u8>> {
    let (nodes, []) = nodes.as_chunks::<32>() else { return Err("a node is not 32 bytes".into()) };
    if nodes.len() % 2 != 0 {
        return Err("a node has no partner".into());
    }
    let parents = guard(in_pool!(pool, P => P::combine_pairs(Level::from(level), nodes)))?;
    Ok(parents.as_flattened().to_vec())
}

fn check_note(pool: Pool, note: &Note) -> Result<()> {
    guard(in_pool!(pool, P => P::decode_note(note).map(drop)))
}

fn check_orchard_randomness(rho: &Bytes32, rseed: &Bytes32) -> Result<()> {
    guard(|| orchard::decode_randomness(rho, rseed).map(drop))
}

fn commitment(pool: Pool, note: &Note) -> Result<Bytes32> {
    guard(in_pool!(pool, P => encryption::commitment::<P>(note)))
}

fn nullifier(pool: Pool, note: &Note, fvk: &[u8], internal: bool, position: u64) -> Result<Bytes32> {
    guard(in_pool!(pool, P => P::nullifier(note, fvk, scope(internal), position)))
}

fn decrypt(pool: Pool, ivks: &[Key], outputs: &[Output], spread: bool) -> Result<Vec<Opened>> {
    guard(in_pool!(pool, P => encryption::decrypt::<P>(ivks, outputs, spread)))
}

fn recover(pool: Pool, ovk: &[u8], output: &Output) -> Result<Vec<Opened>> {
    guard(in_pool!(pool, P => Ok(Vec::from_iter(encryption::recover::<P>(ovk.try_into()?, output)))))
}

fn encrypt(pool: Pool, payments: &[Payment]) -> Result<Vec<Output>> {
    guard(in_pool!(pool, P => encryption::encrypt::<P>(payments)))
}

fn read_parameters(spend: &[u8], output: &[u8]) -> Result<Box<Parameters>> {
    guard(|| Parameters::read(spend, output).map(Box::new))
}

fn verify_sapling(bundle: &Bundle, digest: &Bytes32, parameters: &Parameters) -> Result<()> {
    guard(|| sapling::verify(bundle, *digest, parameters))
}

fn verify_orchard(bundle: &Bundle, digest: &Bytes32, branch_id: u32) -> Result<()> {
    guard(|| orchard::verify(bundle, *digest, branch_id))
}

fn build_orchard_proving_key(branch_id: u32) -> Result<bool> {
    guard(|| Ok(orchard::build_proving_key(branch_id)))
}

pub struct BundleBuilder(Box<dyn pool::BundleBuilder>);

fn new_bundle_builder(pool: Pool, branch_id: u32, anchor: &Bytes32) -> Result<Box<BundleBuilder>> {
    guard(|| {
        Ok(Box::new(BundleBuilder(if pool == Pool::Sapling {
            Box::new(sapling::Builder::new(anchor)?)
        } else {
            Box::new(orchard::Builder::new(branch_id, anchor)?)
        })))
    })
}

impl BundleBuilder {
    fn add_spend(&mut self, spending_key: &[u8], note: &Note, path: &Path) -> Result<()> {
        guard_secrets(|| self.0.add_spend(spending_key, note, path))
    }

    fn add_output(&mut self, payment: &Payment) -> Result<()> {
        guard(|| self.0.add_output(payment))
    }

    fn prove(&mut self) -> Result<Bundle> {
        guard_secrets(|| self.0.prove(None))
    }

    fn prove_with(&mut self, parameters: &Parameters) -> Result<Bundle> {
        guard_secrets(|| self.0.prove(Some(parameters)))
    }

    fn sign(&mut self, digest: &Bytes32) -> Result<Bundle> {
        guard_secrets(|| self.0.sign(*digest))
    }
}
