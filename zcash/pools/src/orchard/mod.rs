//! Orchard's keys, tree and notes.

mod bundle;

use incrementalmerkletree::Level;
use orchard::keys::{
    FullViewingKey, IncomingViewingKey, OutgoingViewingKey, PreparedIncomingViewingKey, SpendingKey,
};
use orchard::note::{ExtractedNoteCommitment, Nullifier, RandomSeed, Rho};
use orchard::note_encryption::{CompactAction, OrchardDomain};
use orchard::tree::MerkleHashOrchard;
use orchard::value::{NoteValue, ValueCommitTrapdoor, ValueCommitment};
use orchard::{Address, Note, NoteVersion};
use pasta_curves::group::ff::PrimeField;
use pasta_curves::pallas;
use rand::rngs::StdRng;
use sinsemilla::HashDomain;
use std::sync::LazyLock;
use zip32::{AccountId, DiversifierIndex, Scope};

pub use bundle::{Builder, build_proving_key, verify};

use crate::bridge::ffi;
use crate::encryption::{random_bytes, random_element};
use crate::pool::{Bytes32, Keys, Notes, RawAddress, Tree};
use crate::{Result, valid};

pub struct Orchard;

fn decode_spending_key(bytes: &[u8]) -> Result<SpendingKey> {
    valid(SpendingKey::from_bytes(bytes.try_into()?).into(), "spending key")
}

fn decode_nullifier(bytes: &Bytes32) -> Result<Nullifier> {
    valid(Nullifier::from_bytes(bytes).into(), "nullifier")
}

pub fn decode_randomness(rho: &Bytes32, rseed: &Bytes32) -> Result<(Rho, RandomSeed)> {
    let rho = valid(Rho::from_bytes(rho).into(), "rho")?;
    Ok((rho, valid(RandomSeed::from_bytes(*rseed, &rho).into(), "rseed")?))
}

impl Keys for Orchard {
    type FullViewingKey = FullViewingKey;
    type IncomingViewingKey = IncomingViewingKey;
    type Address = Address;

    fn decode_fvk(bytes: &[u8]) -> Result<FullViewingKey> {
        valid(FullViewingKey::from_bytes(bytes.try_into()?), "full viewing key")
    }

    fn decode_ivk(bytes: &[u8]) -> Result<IncomingViewingKey> {
        valid(IncomingViewingKey::from_bytes(bytes.try_into()?).into(), "incoming viewing key")
    }

    fn decode_address(bytes: &RawAddress) -> Result<Address> {
        valid(Address::from_raw_address_bytes(bytes).into(), "address")
    }

    fn spending_key(seed: &[u8], coin_type: u32, account: AccountId) -> Result<Vec<u8>> {
        Ok(SpendingKey::from_zip32_seed(seed, coin_type, account)?.to_bytes().into())
    }

    fn full_viewing_key(spending_key: &[u8]) -> Result<Vec<u8>> {
        Ok(FullViewingKey::from(&decode_spending_key(spending_key)?).to_bytes().into())
    }

    fn incoming_viewing_key(fvk: &[u8], scope: Scope) -> Result<Vec<u8>> {
        Ok(Self::decode_fvk(fvk)?.to_ivk(scope).to_bytes().into())
    }

    fn outgoing_viewing_key(fvk: &[u8], scope: Scope) -> Result<Bytes32> {
        Ok(*Self::decode_fvk(fvk)?.to_ovk(scope).as_ref())
    }

    fn find_address(ivk: &[u8], start: DiversifierIndex) -> Result<Option<(DiversifierIndex, RawAddress)>> {
        Ok(Some((start, Self::decode_ivk(ivk)?.address_at(start).to_raw_address_bytes())))
    }

    fn index_of(ivk: &[u8], address: &RawAddress) -> Result<Option<DiversifierIndex>> {
        Ok(Self::decode_ivk(ivk)?.diversifier_index(&Self::decode_address(address)?))
    }
}

impl Tree for Orchard {
    type Node = MerkleHashOrchard;

    fn decode_node(bytes: &Bytes32) -> Result<MerkleHashOrchard> {
        valid(MerkleHashOrchard::from_bytes(bytes).into(), "tree node")
    }

    fn encode_node(node: MerkleHashOrchard) -> Bytes32 {
        node.to_bytes()
    }

    /// Hashes all the pairs at once, which takes about half the time of hashing them one by one once there
    /// are a few dozen. Tree nodes are public, so variable time is safe here.
    fn combine_pairs(level: Level, nodes: &[Bytes32]) -> Result<Vec<Bytes32>> {
        static MERKLE_CRH: LazyLock<HashDomain> =
            LazyLock::new(|| HashDomain::new("z.cash:Orchard-MerkleCRH"));
        let messages = nodes
            .chunks_exact(2)
            .map(|pair| {
                Self::decode_node(&pair[0])?;
                Self::decode_node(&pair[1])?;
                Ok(merkle_message(level, &pair[0], &pair[1]))
            })
            .collect::<Result<Vec<_>>>()?;
        let parents = MERKLE_CRH.hash_many_vartime(&messages).into_iter();
        // An exceptional case of the hash stands for a zero node, as it does for a single hash.
        Ok(parents.map(|parent| parent.unwrap_or(pallas::Base::zero()).to_repr()).collect())
    }
}

const MERKLE_MESSAGE_WORDS: usize = 52;

/// The Merkle hash's input in words of ten bits: the level in ten bits, then the low 255 bits of each node,
/// little-endian throughout.
fn merkle_message(level: Level, left: &Bytes32, right: &Bytes32) -> [u16; MERKLE_MESSAGE_WORDS] {
    const NODE_BITS: usize = 255;
    let mut bits = [0u8; MERKLE_MESSAGE_WORDS * 10 / 8 + 2];
    bits[0] = u8::from(level);
    for (node, at) in [(left, 10), (right, 10 + NODE_BITS)] {
        let mut node = *node;
        node[31] &= 0x7f;
        for (i, byte) in node.into_iter().enumerate() {
            let spread = u16::from(byte) << (at % 8);
            bits[at / 8 + i] |= spread as u8;
            bits[at / 8 + i + 1] |= (spread >> 8) as u8;
        }
    }
    std::array::from_fn(|word| {
        let at = word * 10;
        (u16::from_le_bytes([bits[at / 8], bits[at / 8 + 1]]) >> (at % 8)) & 0x3ff
    })
}

impl Notes for Orchard {
    type Domain = OrchardDomain;

    fn decode_note(note: &ffi::Note) -> Result<Note> {
        let recipient = Self::decode_address(&note.recipient)?;
        let (rho, rseed) = decode_randomness(&note.rho, &note.rseed)?;
        let value = NoteValue::from_raw(note.value);
        valid(Note::from_parts(recipient, value, rho, rseed, NoteVersion::V2).into(), "note")
    }

    fn encode_note(note: &Note) -> ffi::Note {
        ffi::Note {
            recipient: note.recipient().to_raw_address_bytes(),
            value: note.value().inner(),
            rho: note.rho().to_bytes(),
            rseed: *note.rseed().as_bytes(),
            before_zip212: false,
        }
    }

    fn nullifier(note: &ffi::Note, fvk: &[u8], _: Scope, _position: u64) -> Result<Bytes32> {
        Ok(Self::decode_note(note)?.nullifier(&Self::decode_fvk(fvk)?).to_bytes())
    }

    fn prepare_ivk(ivk: &[u8]) -> Result<PreparedIncomingViewingKey> {
        Ok(Self::decode_ivk(ivk)?.prepare())
    }

    fn decode_ovk(ovk: Bytes32) -> OutgoingViewingKey {
        ovk.into()
    }

    fn decode_cv(cv: &Bytes32) -> Result<ValueCommitment> {
        valid(ValueCommitment::from_bytes(cv).into(), "value commitment")
    }

    fn decode_output(output: &ffi::Output) -> Result<(OrchardDomain, ExtractedNoteCommitment)> {
        let cmx = valid(ExtractedNoteCommitment::from_bytes(&output.commitment).into(), "note commitment")?;
        // The domain depends on rho alone, but the library makes one only from an action.
        let action = CompactAction::from_parts(
            decode_nullifier(&output.rho)?,
            cmx,
            output.ephemeral_key.into(),
            [0; 52],
        );
        Ok((OrchardDomain::for_compact_action(&action), cmx))
    }

    fn random_note(payment: &ffi::Payment, rng: &mut StdRng) -> Result<(Note, Bytes32)> {
        let note = Self::decode_note(&ffi::Note {
            recipient: payment.recipient,
            value: payment.value,
            rho: random_element(rng),
            rseed: random_bytes(rng),
            before_zip212: false,
        })?;
        let trapdoor = valid(ValueCommitTrapdoor::from_bytes(random_element(rng)).into(), "trapdoor")?;
        Ok((note, ValueCommitment::derive(NoteValue::ZERO - note.value(), trapdoor).to_bytes()))
    }
}
