first = This one is fine
second = So is this
broken = An unclosed { placeable
last = Fine again
