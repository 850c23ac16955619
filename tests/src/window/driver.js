// The half of test::Browser that runs in each page.
"use strict";

const $ = (selector) => document.querySelector(selector);
const $$ = (selector) => Array.from(document.querySelectorAll(selector));
const textOf = (element) => element.textContent.replace(/\s+/g, " ").trim();

function findButton(name) {
  if (name.startsWith("#")) return $(name);
  return $$("button").find((button) => (button.getAttribute("aria-label") ?? textOf(button)) === name);
}

function clickOn(name) {
  const button = findButton(name);
  if (document.readyState !== "complete" || !button || button.disabled) return false;
  button.scrollIntoView({ block: "nearest" });
  const { x, y, width, height } = button.getBoundingClientRect();
  if (!button.contains(document.elementFromPoint(x + width / 2, y + height / 2))) return false;
  button.click();
  return true;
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

const complain = (text) => webkit.messageHandlers.complaint.postMessage(text);
addEventListener("securitypolicyviolation", (event) => complain(event.effectiveDirective));
addEventListener("error", (event) => complain(`uncaught: ${event.message}`));
addEventListener("unhandledrejection", (event) => complain(`uncaught: ${event.reason}`));
