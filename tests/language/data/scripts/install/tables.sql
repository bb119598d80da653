-- Tables of the inventory: it's safe to run twice? No, it isn't.
CREATE TABLE &app._items (
  item_id   NUMBER PRIMARY KEY,
  item_name VARCHAR2(30) -- the item's name
);

INSERT INTO &app._items (item_id, item_name)
VALUES (1, 'Tom & Jerry');
INSERT INTO &&app._items VALUES (2, q'[it's; here]');
COMMIT;
