// A test's clean-ups, run last-registered first at its end: the page closes
// before the server it talks to stops, and the server before its folder goes.
// Every clean-up runs; the first failure is reported.
const stacks = new WeakMap();

export function onCleanup(t, action) {
  let stack = stacks.get(t);
  if (!stack) {
    stack = [];
    stacks.set(t, stack);
    t.after(async () => {
      let failure = null;
      while (stack.length > 0) {
        try {
          await stack.pop()();
        } catch (error) {
          failure ??= error;
        }
      }
      if (failure) throw failure;
    });
  }
  stack.push(action);
}
