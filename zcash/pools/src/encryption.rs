//! Note encryption, alike for both pools.

use rayon::prelude::*;
use zcash_note_encryption::note_bytes::NoteBytesData;
use zcash_note_encryption::{
    Domain, EphemeralKeyBytes, NoteEncryption, ShieldedOutput, batch, try_output_recovery_with_ovk,
};

use crate::Result;
use crate::bridge::ffi;
use crate::guard::fresh_rng;
use crate::pool::{Bytes32, Commitment, Notes, PreparedIvk};

/// A batch shares its field inversions: below the smallest size they show in the time, and above the largest
/// nothing more is gained.
const SMALLEST_BATCH: usize = 8;
const LARGEST_BATCH: usize = 128;
/// Several batches for each thread even out threads that are also busy with other work, and leave little for
/// one thread alone at the end of a call.
const BATCHES_PER_THREAD: usize = 8;

/// An output as far as decryption needs it. Decoding the curve points of a whole action would cost about as
/// much as the decryption itself.
struct RawOutput<P: Notes> {
    commitment: Commitment<P>,
    ephemeral_key: Bytes32,
    ciphertext: NoteBytesData<580>,
}

impl<P: Notes> RawOutput<P> {
    fn decode(output: &ffi::Output) -> Option<(P::Domain, Self)> {
        let (domain, commitment) = P::decode_output(output).ok()?;
        let raw = Self {
            commitment,
            ephemeral_key: output.ephemeral_key,
            ciphertext: NoteBytesData(output.enc_ciphertext),
        };
        Some((domain, raw))
    }
}

impl<P: Notes> ShieldedOutput<P::Domain> for RawOutput<P> {
    fn ephemeral_key(&self) -> EphemeralKeyBytes {
        self.ephemeral_key.into()
    }

    fn cmstar(&self) -> &Commitment<P> {
        &self.commitment
    }

    fn enc_ciphertext(&self) -> Option<&NoteBytesData<580>> {
        Some(&self.ciphertext)
    }

    fn enc_ciphertext_compact(&self) -> NoteBytesData<52> {
        NoteBytesData(std::array::from_fn(|i| self.ciphertext.0[i]))
    }
}

pub fn commitment<P: Notes>(note: &ffi::Note) -> Result<Bytes32> {
    Ok(encode_commitment::<P>(&P::Domain::cmstar(&P::decode_note(note)?)))
}

fn encode_commitment<P: Notes>(commitment: &Commitment<P>) -> Bytes32 {
    <P::Domain as Domain>::ExtractedCommitmentBytes::from(commitment).into()
}

/// The outputs that one of the keys opens, in their order.
pub fn decrypt<P: Notes>(
    ivks: &[ffi::Key],
    outputs: &[ffi::Output],
    spread: bool,
) -> Result<Vec<ffi::Opened>> {
    let keys = ivks.iter().map(|ivk| P::prepare_ivk(ivk.bytes)).collect::<Result<Vec<_>>>()?;
    let batches = if spread { rayon::current_num_threads() * BATCHES_PER_THREAD } else { 1 };
    let size = (outputs.len() / batches).clamp(SMALLEST_BATCH, LARGEST_BATCH);
    let open = |(number, batch)| decrypt_batch::<P>(&keys, batch, number * size);
    Ok(if spread {
        outputs.par_chunks(size).enumerate().flat_map_iter(open).collect()
    } else {
        outputs.chunks(size).enumerate().flat_map(open).collect()
    })
}

fn decrypt_batch<P: Notes>(
    keys: &[PreparedIvk<P>],
    outputs: &[ffi::Output],
    first: usize,
) -> Vec<ffi::Opened> {
    let (indices, well_formed): (Vec<_>, Vec<_>) = (first..)
        .zip(outputs)
        .filter_map(|(index, output)| Some((index, RawOutput::<P>::decode(output)?)))
        .unzip();
    batch::try_note_decryption(keys, &well_formed)
        .into_iter()
        .zip(indices)
        .filter_map(|(opened, output)| {
            let ((note, _, memo), key) = opened?;
            Some(ffi::Opened { output, key, note: P::encode_note(&note), memo })
        })
        .collect()
}

pub fn recover<P: Notes>(ovk: Bytes32, output: &ffi::Output) -> Option<ffi::Opened> {
    let (domain, raw) = RawOutput::<P>::decode(output)?;
    let cv = P::decode_cv(&output.cv).ok()?;
    let (note, _, memo) =
        try_output_recovery_with_ovk(&domain, &P::decode_ovk(ovk), &raw, &cv, &output.out_ciphertext)?;
    Some(ffi::Opened { output: 0, key: 0, note: P::encode_note(&note), memo })
}

pub fn encrypt<P: Notes>(payments: &[ffi::Payment]) -> Result<Vec<ffi::Output>> {
    let outputs =
        payments.par_iter().map(|payment| encrypt_one::<P>(payment).map_err(|error| error.to_string()));
    Ok(outputs.collect::<std::result::Result<_, _>>()?)
}

fn encrypt_one<P: Notes>(payment: &ffi::Payment) -> Result<ffi::Output> {
    let mut rng = fresh_rng()?;
    let (note, cv) = P::random_note(payment, &mut rng)?;
    let rho = P::encode_note(&note).rho;
    let commitment = P::Domain::cmstar(&note);
    let encryption = NoteEncryption::<P::Domain>::new(payment.ovk().map(P::decode_ovk), note, payment.memo);
    Ok(ffi::Output {
        cv,
        commitment: encode_commitment::<P>(&commitment),
        ephemeral_key: P::Domain::epk_bytes(encryption.epk()).0,
        enc_ciphertext: encryption.encrypt_note_plaintext().0,
        out_ciphertext: encryption.encrypt_outgoing_plaintext(&P::decode_cv(&cv)?, &commitment, &mut rng),
        rho,
    })
}

/// A number below 2^251, which is a canonical scalar and base element on either curve.
pub fn random_element(rng: &mut impl rand::Rng) -> Bytes32 {
    let mut bytes = random_bytes(rng);
    bytes[31] &= 0x07;
    bytes
}

pub fn random_bytes(rng: &mut impl rand::Rng) -> Bytes32 {
    let mut bytes = [0; 32];
    rng.fill_bytes(&mut bytes);
    bytes
}
