// Fields that hold a passphrase, a recovery phrase or a key are read once, and blanked when the page is left.
(function () {
  "use strict";

  const encoder = new TextEncoder();

  /** Empties the field and answers what it held as UTF-8 bytes, which the command bridge hands over as a secret. */
  function takeField(id) {
    const field = document.getElementById(id);
    if (!field) return new Uint8Array();
    const bytes = encoder.encode(field.value);
    field.value = "";
    return bytes;
  }

  function wipeFields() {
    for (const field of document.querySelectorAll("input[type=password], textarea")) field.value = "";
  }

  addEventListener("pagehide", wipeFields);
  Object.assign(window, { takeField, wipeFields });
})();
