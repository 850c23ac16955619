//! Keeps panics and secrets from outliving a call.

use std::alloc::{GlobalAlloc, Layout, System};
use std::hint::black_box;
use std::panic::{AssertUnwindSafe, catch_unwind};

use rand::SeedableRng;
use rand::rngs::{StdRng, SysRng};

use crate::Result;

/// Runs `work` and turns its panic, which would abort the process at the bridge, into a failure.
#[inline(never)] // Its frame must lie in the part of the stack that `guard_secrets` wipes.
pub fn guard<T>(work: impl FnOnce() -> Result<T>) -> Result<T> {
    catch_unwind(AssertUnwindSafe(work)).unwrap_or_else(|panic| {
        let text = panic.downcast_ref::<String>().map(String::as_str);
        let text = text.or_else(|| panic.downcast_ref::<&str>().copied());
        Err(format!("panic in a pool library: {}", text.unwrap_or("no message")).into())
    })
}

/// `guard` for work on a seed or a spending key. The libraries wipe the keys they drop, but not the copies
/// that moves and hash states leave on the stack.
pub fn guard_secrets<T>(work: impl FnOnce() -> Result<T>) -> Result<T> {
    const DEEPER_THAN_ANY_WORK: usize = 256 * 1024;

    let result = guard(work);
    zeroize::zeroize_stack::<DEEPER_THAN_ANY_WORK>();
    result
}

/// A generator for one operation. One that lived on would hold the state from which earlier signatures'
/// nonces, and so their keys, can be worked out.
pub fn fresh_rng() -> Result<StdRng> {
    Ok(StdRng::try_from_rng(&mut SysRng)?)
}

/// Overwrites every block before it is freed. A block that grows is moved and freed, so that is covered too.
struct WipingAllocator;

#[global_allocator]
static ALLOCATOR: WipingAllocator = WipingAllocator;

// SAFETY: every block comes from the system allocator and goes back to it with the caller's layout, and only
// the block's own bytes are written.
unsafe impl GlobalAlloc for WipingAllocator {
    unsafe fn alloc(&self, layout: Layout) -> *mut u8 {
        unsafe { System.alloc(layout) }
    }

    unsafe fn alloc_zeroed(&self, layout: Layout) -> *mut u8 {
        unsafe { System.alloc_zeroed(layout) }
    }

    unsafe fn dealloc(&self, block: *mut u8, layout: Layout) {
        unsafe {
            block.write_bytes(0, layout.size());
            // The optimiser drops writes to memory that it sees being freed.
            System.dealloc(black_box(block), layout);
        }
    }
}
