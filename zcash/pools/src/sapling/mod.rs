//! Sapling's keys, tree and notes.

mod bundle;

use group::Curve;
use incrementalmerkletree::Level;
use jubjub::{AffinePoint, ExtendedPoint};
use rand::rngs::StdRng;
use sapling_crypto::keys::{OutgoingViewingKey, PreparedIncomingViewingKey};
use sapling_crypto::note::ExtractedNoteCommitment;
use sapling_crypto::note_encryption::{SaplingDomain, Zip212Enforcement};
use sapling_crypto::pedersen_hash::{Personalization, pedersen_hash};
use sapling_crypto::value::{NoteValue, ValueCommitTrapdoor, ValueCommitment};
use sapling_crypto::zip32::{
    DiversifiableFullViewingKey, DiversifierKey, ExtendedFullViewingKey, ExtendedSpendingKey,
    IncomingViewingKey, sapling_derive_internal_fvk,
};
use sapling_crypto::{Node, Note, PaymentAddress, Rseed};
use zip32::{AccountId, ChildIndex, DiversifierIndex, Scope};

pub use bundle::{Builder, Parameters, verify};

use crate::bridge::ffi;
use crate::encryption::random_bytes;
use crate::pool::{Bytes32, Keys, Notes, RawAddress, Tree};
use crate::{Result, valid};

const ZIP32_PURPOSE: u32 = 32;
const ZIP212: Zip212Enforcement = Zip212Enforcement::On;

pub struct Sapling;

fn decode_spending_key(bytes: &[u8]) -> Result<ExtendedSpendingKey> {
    Ok(ExtendedSpendingKey::from_bytes(bytes)?)
}

/// The library panics on a viewing key that does not begin with a point, where it should refuse it.
fn check_ak(fvk: &[u8]) -> Result<()> {
    let ak = fvk.first_chunk().and_then(|ak| jubjub::AffinePoint::from_bytes(*ak).into_option());
    valid(ak.map(drop), "ak")
}

/// The encoding of the viewing key inside an extended one.
pub fn unwrap_extended_fvk(bytes: &[u8]) -> Result<Vec<u8>> {
    /// The depth, the parent's tag, the index and the chain code.
    const BEFORE_KEY: usize = 41;

    check_ak(bytes.get(BEFORE_KEY..).unwrap_or_default())?;
    let key = ExtendedFullViewingKey::read(bytes)?;
    Ok(key.to_diversifiable_full_viewing_key().to_bytes().into())
}

impl Keys for Sapling {
    type FullViewingKey = DiversifiableFullViewingKey;
    type IncomingViewingKey = IncomingViewingKey;
    type Address = PaymentAddress;

    fn decode_fvk(bytes: &[u8]) -> Result<DiversifiableFullViewingKey> {
        check_ak(bytes)?;
        valid(DiversifiableFullViewingKey::from_bytes(bytes.try_into()?), "full viewing key")
    }

    fn decode_ivk(bytes: &[u8]) -> Result<IncomingViewingKey> {
        valid(IncomingViewingKey::from_bytes(bytes.try_into()?).into(), "incoming viewing key")
    }

    fn decode_address(bytes: &RawAddress) -> Result<PaymentAddress> {
        valid(PaymentAddress::from_bytes(bytes), "address")
    }

    fn spending_key(seed: &[u8], coin_type: u32, account: AccountId) -> Result<Vec<u8>> {
        let master = valid(ExtendedSpendingKey::master(seed), "master key")?;
        let path = [ZIP32_PURPOSE, coin_type, account.into()].map(ChildIndex::hardened);
        let key = valid(ExtendedSpendingKey::from_path(&master, &path), "account key")?;
        Ok(key.to_bytes().into())
    }

    fn full_viewing_key(spending_key: &[u8]) -> Result<Vec<u8>> {
        Ok(decode_spending_key(spending_key)?.to_diversifiable_full_viewing_key().to_bytes().into())
    }

    fn incoming_viewing_key(fvk: &[u8], scope: Scope) -> Result<Vec<u8>> {
        let key = Self::decode_fvk(fvk)?;
        if scope == Scope::External {
            return Ok(key.to_external_ivk().to_bytes().into());
        }
        // The library joins dk and ivk only for the external scope. A full viewing key ends in its dk.
        let dk = DiversifierKey::from_bytes(*fvk.last_chunk().ok_or("no dk")?);
        let (internal, dk) = sapling_derive_internal_fvk(key.fvk(), &dk).ok_or("no internal key")?;
        Ok([*dk.as_bytes(), internal.vk.ivk().to_repr()].concat())
    }

    fn outgoing_viewing_key(fvk: &[u8], scope: Scope) -> Result<Bytes32> {
        Ok(Self::decode_fvk(fvk)?.to_ovk(scope).0)
    }

    fn find_address(ivk: &[u8], start: DiversifierIndex) -> Result<Option<(DiversifierIndex, RawAddress)>> {
        Ok(Self::decode_ivk(ivk)?.find_address(start).map(|(index, address)| (index, address.to_bytes())))
    }

    fn index_of(ivk: &[u8], address: &RawAddress) -> Result<Option<DiversifierIndex>> {
        Ok(Self::decode_ivk(ivk)?.decrypt_diversifier(&Self::decode_address(address)?))
    }
}

impl Tree for Sapling {
    type Node = Node;

    fn decode_node(bytes: &Bytes32) -> Result<Node> {
        valid(Node::from_bytes(*bytes).into(), "tree node")
    }

    fn encode_node(node: Node) -> Bytes32 {
        node.to_bytes()
    }

    /// Hashes each pair to a point, and then all the points to their coordinates with one field inversion,
    /// which takes about a fifth less time than hashing the pairs one by one.
    fn combine_pairs(level: Level, nodes: &[Bytes32]) -> Result<Vec<Bytes32>> {
        const NODE_BITS: usize = 255;
        let bits = |node: Bytes32| (0..NODE_BITS).map(move |i| node[i / 8] >> (i % 8) & 1 == 1);
        let points = nodes
            .chunks_exact(2)
            .map(|pair| {
                Self::decode_node(&pair[0])?;
                Self::decode_node(&pair[1])?;
                let personalization = Personalization::MerkleTree(level.into());
                Ok(ExtendedPoint::from(pedersen_hash(personalization, bits(pair[0]).chain(bits(pair[1])))))
            })
            .collect::<Result<Vec<_>>>()?;
        let mut affine = vec![AffinePoint::identity(); points.len()];
        ExtendedPoint::batch_normalize(&points, &mut affine);
        Ok(affine.iter().map(|point| point.get_u().to_bytes()).collect())
    }
}

impl Notes for Sapling {
    type Domain = SaplingDomain;

    fn decode_note(note: &ffi::Note) -> Result<Note> {
        let rseed = if note.before_zip212 {
            Rseed::BeforeZip212(valid(jubjub::Fr::from_bytes(&note.rseed).into(), "rseed")?)
        } else {
            Rseed::AfterZip212(note.rseed)
        };
        Ok(Self::decode_address(&note.recipient)?.create_note(NoteValue::from_raw(note.value), rseed))
    }

    fn encode_note(note: &Note) -> ffi::Note {
        let (rseed, before_zip212) = match note.rseed() {
            Rseed::BeforeZip212(rcm) => (rcm.to_bytes(), true),
            Rseed::AfterZip212(rseed) => (*rseed, false),
        };
        ffi::Note {
            recipient: note.recipient().to_bytes(),
            value: note.value().inner(),
            rho: [0; 32],
            rseed,
            before_zip212,
        }
    }

    fn nullifier(note: &ffi::Note, fvk: &[u8], scope: Scope, position: u64) -> Result<Bytes32> {
        Ok(Self::decode_note(note)?.nf(&Self::decode_fvk(fvk)?.to_nk(scope), position).0)
    }

    fn prepare_ivk(ivk: &[u8]) -> Result<PreparedIncomingViewingKey> {
        Ok(Self::decode_ivk(ivk)?.prepare())
    }

    fn decode_ovk(ovk: Bytes32) -> OutgoingViewingKey {
        OutgoingViewingKey(ovk)
    }

    fn decode_cv(cv: &Bytes32) -> Result<ValueCommitment> {
        valid(ValueCommitment::from_bytes_not_small_order(cv).into(), "value commitment")
    }

    fn decode_output(output: &ffi::Output) -> Result<(SaplingDomain, ExtractedNoteCommitment)> {
        let cmu = valid(ExtractedNoteCommitment::from_bytes(&output.commitment).into(), "note commitment")?;
        Ok((SaplingDomain::new(ZIP212), cmu))
    }

    fn random_note(payment: &ffi::Payment, rng: &mut StdRng) -> Result<(Note, Bytes32)> {
        let value = NoteValue::from_raw(payment.value);
        let note = Self::decode_address(&payment.recipient)?
            .create_note(value, Rseed::AfterZip212(random_bytes(rng)));
        Ok((note, ValueCommitment::derive(value, ValueCommitTrapdoor::random(rng)).to_bytes()))
    }
}
