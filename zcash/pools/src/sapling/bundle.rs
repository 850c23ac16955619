//! Proving, signing and verifying Sapling bundles.

use sapling_crypto::builder::{self, BundleType, InProgress, Proven, Unsigned};
use sapling_crypto::bundle::{
    Authorization, Authorized, GrothProofBytes, OutputDescription, SpendDescription,
};
use sapling_crypto::circuit::{OutputParameters, SpendParameters};
use sapling_crypto::value::NoteValue;
use sapling_crypto::zip32::ExtendedSpendingKey;
use sapling_crypto::{BatchValidator, Bundle, MerklePath, Nullifier, PaymentAddress};

use super::{Sapling, ZIP212, decode_spending_key};
use crate::bridge::ffi;
use crate::guard::fresh_rng;
use crate::pool::{
    BundleBuilder, Bytes32, EMPTY_BUNDLE, FOREIGN_NOTE, Keys, NOT_PROVED, Notes, PROVED_ALREADY, Tree,
};
use crate::{Result, valid};

pub struct Parameters {
    spend: SpendParameters,
    output: OutputParameters,
}

impl Parameters {
    /// The caller has checked the files' digests, which vouch for every point in them.
    pub fn read(spend: &[u8], output: &[u8]) -> Result<Self> {
        const CHECK_POINTS: bool = false;
        Ok(Self {
            spend: SpendParameters::read(spend, CHECK_POINTS)?,
            output: OutputParameters::read(output, CHECK_POINTS)?,
        })
    }
}

pub struct Builder {
    anchor: Bytes32,
    parts: Option<builder::Builder>,
    /// For each spend, the key of its note's scope.
    keys: Vec<ExtendedSpendingKey>,
    proved: Option<Bundle<InProgress<Proven, Unsigned>, i64>>,
}

impl Builder {
    pub fn new(anchor: &Bytes32) -> Result<Self> {
        let root = Sapling::decode_node(anchor)?;
        Ok(Self {
            anchor: *anchor,
            parts: Some(builder::Builder::new(ZIP212, BundleType::DEFAULT, root.into())),
            keys: Vec::new(),
            proved: None,
        })
    }
}

impl BundleBuilder for Builder {
    fn add_spend(&mut self, spending_key: &[u8], note: &ffi::Note, path: &ffi::Path) -> Result<()> {
        let note = Sapling::decode_note(note)?;
        let key = key_of(decode_spending_key(spending_key)?, &note.recipient()).ok_or(FOREIGN_NOTE)?;
        let path = MerklePath::from_parts(path.nodes::<Sapling>()?, u64::from(path.position).into());
        let path = valid(path.ok(), "path")?;
        let fvk = key.to_diversifiable_full_viewing_key().fvk().clone();
        self.parts.as_mut().ok_or(PROVED_ALREADY)?.add_spend(fvk, note, path)?;
        self.keys.push(key);
        Ok(())
    }

    fn add_output(&mut self, payment: &ffi::Payment) -> Result<()> {
        Ok(self.parts.as_mut().ok_or(PROVED_ALREADY)?.add_output(
            payment.ovk().map(Sapling::decode_ovk),
            Sapling::decode_address(&payment.recipient)?,
            NoteValue::from_raw(payment.value),
            payment.memo,
        )?)
    }

    fn prove(&mut self, parameters: Option<&Parameters>) -> Result<ffi::Bundle> {
        let parameters = parameters.ok_or("Sapling proofs need the Sapling parameters")?;
        let mut rng = fresh_rng()?;
        let parts = self.parts.take().ok_or(PROVED_ALREADY)?;
        let (unproved, _) = parts
            .build::<SpendParameters, OutputParameters, _, i64>(&self.keys, &mut rng)?
            .ok_or(EMPTY_BUNDLE)?;
        let proved =
            self.proved.insert(unproved.create_proofs(&parameters.spend, &parameters.output, rng, ()));
        Ok(encode(proved, self.anchor))
    }

    fn sign(&mut self, digest: Bytes32) -> Result<ffi::Bundle> {
        let keys: Vec<_> = self.keys.iter().map(|key| key.expsk().ask().clone()).collect();
        let signed = self.proved.take().ok_or(NOT_PROVED)?.apply_signatures(fresh_rng()?, digest, &keys)?;
        let mut bundle = encode(&signed, self.anchor);
        for (encoded, spend) in bundle.spends.iter_mut().zip(signed.shielded_spends()) {
            encoded.signature = (*spend.spend_auth_sig()).into();
        }
        bundle.binding_signature = signed.authorization().binding_sig.into();
        Ok(bundle)
    }
}

/// The account's external or internal key, whichever has `address`. The library's `decrypt_diversifier`
/// cannot tell: it compares the internal index's address with the external key's.
fn key_of(account: ExtendedSpendingKey, address: &PaymentAddress) -> Option<ExtendedSpendingKey> {
    let internal = account.derive_internal();
    [Some(account), internal].into_iter().flatten().find(|key| {
        key.to_diversifiable_full_viewing_key().diversified_address(*address.diversifier()) == Some(*address)
    })
}

/// All of a proved bundle but its signatures.
fn encode<A>(bundle: &Bundle<A, i64>, anchor: Bytes32) -> ffi::Bundle
where
    A: Authorization<SpendProof = GrothProofBytes, OutputProof = GrothProofBytes>,
{
    let spends = bundle.shielded_spends().iter();
    let outputs = bundle.shielded_outputs().iter();
    let proofs =
        spends.clone().map(SpendDescription::zkproof).chain(outputs.clone().map(OutputDescription::zkproof));
    ffi::Bundle {
        proofs: proofs.flatten().copied().collect(),
        spends: spends
            .map(|spend| ffi::Spend {
                cv: spend.cv().to_bytes(),
                nullifier: spend.nullifier().0,
                rk: (*spend.rk()).into(),
                signature: [0; 64],
            })
            .collect(),
        outputs: outputs
            .map(|output| ffi::Output {
                cv: output.cv().to_bytes(),
                commitment: output.cmu().to_bytes(),
                ephemeral_key: output.ephemeral_key().0,
                enc_ciphertext: *output.enc_ciphertext(),
                out_ciphertext: *output.out_ciphertext(),
                rho: [0; 32],
            })
            .collect(),
        flags: 0,
        value_balance: *bundle.value_balance(),
        anchor,
        binding_signature: [0; 64],
    }
}

fn decode(bundle: &ffi::Bundle) -> Result<Bundle<Authorized, i64>> {
    let anchor = Sapling::decode_node(&bundle.anchor)?;
    let mut proofs = bundle.proofs.as_chunks().0.iter().copied();
    let mut next_proof = || proofs.next().ok_or("a proof is missing");

    let mut spends = Vec::new();
    for spend in &bundle.spends {
        spends.push(SpendDescription::from_parts(
            Sapling::decode_cv(&spend.cv)?,
            anchor.into(),
            Nullifier(spend.nullifier),
            valid(spend.rk.try_into().ok(), "rk")?,
            next_proof()?,
            spend.signature.into(),
        ));
    }
    let mut outputs = Vec::new();
    for output in &bundle.outputs {
        outputs.push(OutputDescription::from_parts(
            Sapling::decode_cv(&output.cv)?,
            Sapling::decode_output(output)?.1,
            output.ephemeral_key.into(),
            output.enc_ciphertext,
            output.out_ciphertext,
            next_proof()?,
        ));
    }
    let authorization = Authorized { binding_sig: bundle.binding_signature.into() };
    Ok(Bundle::from_parts(spends, outputs, bundle.value_balance, authorization).ok_or(EMPTY_BUNDLE)?)
}

pub fn verify(bundle: &ffi::Bundle, digest: Bytes32, parameters: &Parameters) -> Result<()> {
    let mut validator = BatchValidator::new();
    let sound = validator.check_bundle(decode(bundle)?, digest)
        && validator.validate(
            &parameters.spend.verifying_key(),
            &parameters.output.verifying_key(),
            fresh_rng()?,
        );
    valid(sound.then_some(()), "proof or signature")
}
