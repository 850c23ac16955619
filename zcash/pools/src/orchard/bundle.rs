//! Proving, signing and verifying Orchard bundles.

use std::sync::OnceLock;

use nonempty::NonEmpty;
use orchard::builder::{self, BundleType, InProgress, Unauthorized};
use orchard::bundle::{Authorization, Authorized, BatchValidator, BundleVersion, Flags};
use orchard::circuit::{ProvingKey, VerifyingKey};
use orchard::keys::{FullViewingKey, SpendAuthorizingKey};
use orchard::note::TransmittedNoteCiphertext;
use orchard::note_encryption::NoteBytesData;
use orchard::primitives::redpallas::{Signature, SpendAuth};
use orchard::tree::MerklePath;
use orchard::value::NoteValue;
use orchard::{Action, Bundle, Proof};

use super::{Orchard, decode_nullifier, decode_spending_key};
use crate::bridge::ffi;
use crate::guard::fresh_rng;
use crate::pool::{
    BundleBuilder, Bytes32, EMPTY_BUNDLE, FOREIGN_NOTE, Keys, NOT_PROVED, Notes, PROVED_ALREADY, Tree,
};
use crate::sapling::Parameters;
use crate::{Result, valid};

/// Which circuit and flags a branch demands: under every branch so far, the circuit as NU6.2 repaired it.
/// A second circuit would need keys of its own below.
fn bundle_version(_branch_id: u32) -> BundleVersion {
    BundleVersion::orchard_v2()
}

// Each takes seconds to build.
static PROVING_KEY: OnceLock<ProvingKey> = OnceLock::new();
static VERIFYING_KEY: OnceLock<VerifyingKey> = OnceLock::new();

/// The key, and whether this call built it. A call that comes during a build waits for it; a build that
/// panics leaves no key, so the next call tries again.
fn proving_key_once(version: BundleVersion) -> (&'static ProvingKey, bool) {
    let mut built = false;
    let key = PROVING_KEY.get_or_init(|| {
        built = true;
        ProvingKey::build(version.circuit_version())
    });
    (key, built)
}

fn proving_key(version: BundleVersion) -> &'static ProvingKey {
    proving_key_once(version).0
}

/// Builds the proving key of the branch's circuit unless it is there, and answers whether this call built it.
pub fn build_proving_key(branch_id: u32) -> bool {
    proving_key_once(bundle_version(branch_id)).1
}

fn verifying_key(version: BundleVersion) -> &'static VerifyingKey {
    VERIFYING_KEY.get_or_init(|| match PROVING_KEY.get() {
        Some(key) => key.verifying_key(),
        None => VerifyingKey::build(version.circuit_version()),
    })
}

pub struct Builder {
    parts: Option<builder::Builder>,
    keys: Vec<SpendAuthorizingKey>,
    proved: Option<Bundle<InProgress<Proof, Unauthorized>, i64>>,
}

impl Builder {
    pub fn new(branch_id: u32, anchor: &Bytes32) -> Result<Self> {
        let version = bundle_version(branch_id);
        let anchor = Orchard::decode_node(anchor)?.into();
        let parts = builder::Builder::new(BundleType::DEFAULT, version, version.default_flags(), anchor)?;
        Ok(Self { parts: Some(parts), keys: Vec::new(), proved: None })
    }
}

impl BundleBuilder for Builder {
    fn add_spend(&mut self, spending_key: &[u8], note: &ffi::Note, path: &ffi::Path) -> Result<()> {
        let note = Orchard::decode_note(note)?;
        let key = decode_spending_key(spending_key)?;
        let fvk = FullViewingKey::from(&key);
        fvk.scope_for_address(&note.recipient()).ok_or(FOREIGN_NOTE)?;
        let siblings = valid(path.nodes::<Orchard>()?.try_into().ok(), "path")?;
        let path = MerklePath::from_parts(path.position, siblings);
        self.parts.as_mut().ok_or(PROVED_ALREADY)?.add_spend(fvk, note, path)?;
        self.keys.push(SpendAuthorizingKey::from(&key));
        Ok(())
    }

    fn add_output(&mut self, payment: &ffi::Payment) -> Result<()> {
        Ok(self.parts.as_mut().ok_or(PROVED_ALREADY)?.add_output(
            payment.ovk().map(Orchard::decode_ovk),
            Orchard::decode_address(&payment.recipient)?,
            NoteValue::from_raw(payment.value),
            payment.memo,
        )?)
    }

    fn prove(&mut self, _: Option<&Parameters>) -> Result<ffi::Bundle> {
        let mut rng = fresh_rng()?;
        let (unproved, _) = self.parts.take().ok_or(PROVED_ALREADY)?.build(&mut rng)?.ok_or(EMPTY_BUNDLE)?;
        let key = proving_key(unproved.bundle_version());
        Ok(encode(self.proved.insert(unproved.create_proof(key, rng)?)))
    }

    fn sign(&mut self, digest: Bytes32) -> Result<ffi::Bundle> {
        let signed =
            self.proved.take().ok_or(NOT_PROVED)?.apply_signatures(fresh_rng()?, digest, &self.keys)?;
        let mut bundle = encode(&signed);
        for (spend, action) in bundle.spends.iter_mut().zip(signed.actions()) {
            spend.signature = action.authorization().into();
        }
        bundle.proofs = signed.authorization().proof().as_ref().into();
        bundle.binding_signature = signed.authorization().binding_signature().into();
        Ok(bundle)
    }
}

/// All of a bundle but its proof and signatures.
fn encode<A: Authorization>(bundle: &Bundle<A, i64>) -> ffi::Bundle {
    let (spends, outputs) = bundle.actions().iter().map(encode_action).unzip();
    ffi::Bundle {
        spends,
        outputs,
        flags: bundle.flag_byte(),
        value_balance: *bundle.value_balance(),
        anchor: bundle.anchor().to_bytes(),
        proofs: Vec::new(),
        binding_signature: [0; 64],
    }
}

fn encode_action<A>(action: &Action<A>) -> (ffi::Spend, ffi::Output) {
    let cv = action.cv_net().to_bytes();
    let nullifier = action.nullifier().to_bytes();
    let note = action.encrypted_note();
    let spend = ffi::Spend { cv, nullifier, rk: action.rk().into(), signature: [0; 64] };
    let output = ffi::Output {
        cv,
        commitment: action.cmx().to_bytes(),
        ephemeral_key: note.epk_bytes,
        enc_ciphertext: note.enc_ciphertext.0,
        out_ciphertext: note.out_ciphertext,
        rho: nullifier,
    };
    (spend, output)
}

fn decode(bundle: &ffi::Bundle, version: BundleVersion) -> Result<Bundle<Authorized, i64>> {
    let actions = bundle.spends.iter().zip(&bundle.outputs).map(decode_action).collect::<Result<_>>()?;
    Ok(Bundle::try_from_parts(
        NonEmpty::from_vec(actions).ok_or(EMPTY_BUNDLE)?,
        valid(Flags::from_byte(bundle.flags, version), "flags")?,
        bundle.value_balance,
        Orchard::decode_node(&bundle.anchor)?.into(),
        Authorized::from_parts(Proof::new(bundle.proofs.clone()), bundle.binding_signature.into()),
        version,
    )?)
}

fn decode_action((spend, output): (&ffi::Spend, &ffi::Output)) -> Result<Action<Signature<SpendAuth>>> {
    Ok(Action::from_parts(
        decode_nullifier(&spend.nullifier)?,
        valid(spend.rk.try_into().ok(), "rk")?,
        Orchard::decode_output(output)?.1,
        TransmittedNoteCiphertext {
            epk_bytes: output.ephemeral_key,
            enc_ciphertext: NoteBytesData(output.enc_ciphertext),
            out_ciphertext: output.out_ciphertext,
        },
        Orchard::decode_cv(&output.cv)?,
        spend.signature.into(),
    )?)
}

pub fn verify(bundle: &ffi::Bundle, digest: Bytes32, branch_id: u32) -> Result<()> {
    let version = bundle_version(branch_id);
    let bundle = decode(bundle, version)?;
    let mut validator = BatchValidator::new(verifying_key(version));
    validator.add_bundle(&bundle, digest)?;
    valid(validator.validate(fresh_rng()?).then_some(()), "proof or signature")
}
