// The half of test::Browser that runs in each page.
"use strict";

const $ = (selector) => document.querySelector(selector);
const $$ = (selector) => Array.from(document.querySelectorAll(selector));
const textOf = (element) => element.textContent.replace(/\s+/g, " ").trim();

function findButton(name) {
  if (name.startsWith("#")) return $(name);
  return $$("button").find((button) => (button.getAttribute("aria-label") ?? textOf(button)) === name);
}

/** The button `name` once it can be clicked: enabled, in view and uncovered at its centre. */
function clickable(name) {
  const button = findButton(name);
  if (document.readyState !== "complete" || !button || button.disabled) return null;
  button.scrollIntoView({ block: "nearest" });
  const { x, y, width, height } = button.getBoundingClientRect();
  const centre = { x: x + width / 2, y: y + height / 2 };
  return button.contains(document.elementFromPoint(centre.x, centre.y)) ? { button, centre } : null;
}

function clickOn(name) {
  const found = clickable(name);
  found?.button.click();
  return Boolean(found);
}

/** Where in the page a pointer would click the button `name`, as "x y", or "" while it cannot. */
function centreOf(name) {
  const found = clickable(name);
  return found ? `${Math.round(found.centre.x)} ${Math.round(found.centre.y)}` : "";
}

/** Puts the caret at the end of the empty field `id`, for keys to come. */
function focusOn(id) {
  const field = document.getElementById(id);
  if (document.readyState !== "complete" || !field || field.disabled || field.value) return false;
  field.focus();
  return document.activeElement === field && document.hasFocus();
}

function typeInto(id, text) {
  const field = document.getElementById(id);
  if (!field) return false;
  field.focus();
  field.select();
  document.execCommand(text ? "insertText" : "delete", false, text);
  return field.value === text;
}

const bytesOf = (hex) => hex.match(/../g).map((pair) => parseInt(pair, 16));
const hexOf = (bytes) => bytes.map((byte) => byte.toString(16).padStart(2, "0")).join("");

/**
 * The recovery words that the page shows, a space between two, each byte mixed with the byte of the
 * keystream at its place, in hex. It reads them a character at a time, so that the page holds no more of
 * the phrase than it shows.
 */
function maskedWords(keystream) {
  const key = bytesOf(keystream);
  const codes = [];
  for (const word of $$(".words span + span")) {
    if (codes.length) codes.push(" ".charCodeAt(0));
    for (const character of word.textContent) codes.push(character.charCodeAt(0));
  }
  return codes.length <= key.length ? hexOf(codes.map((code, index) => code ^ key[index])) : "";
}

/** Picks the right word for each question of the check from the masked phrase; it unmasks only those. */
function pickMaskedWords(masked, keystream) {
  const key = bytesOf(keystream);
  const codes = bytesOf(masked).map((byte, index) => byte ^ key[index]);
  const wordAt = (position) => {
    let word = "";
    for (let index = 0, at = 1; index < codes.length && at <= position; ++index) {
      if (codes[index] === " ".charCodeAt(0)) ++at;
      else if (at === position) word += String.fromCharCode(codes[index]);
    }
    return word;
  };
  for (const group of $$("fieldset")) {
    const word = wordAt(Number(textOf(group.querySelector("legend")).replace("WORD #", "")));
    const option = Array.from(group.elements).find((candidate) => textOf(candidate) === word);
    if (!option) return false;
    option.click();
  }
  return true;
}

const complain = (text) => webkit.messageHandlers.complaint.postMessage(text);
addEventListener("securitypolicyviolation", (event) => complain(event.effectiveDirective));
addEventListener("error", (event) => complain(`uncaught: ${event.message}`));
addEventListener("unhandledrejection", (event) => complain(`uncaught: ${event.reason}`));
