import { act, fireEvent, render, screen } from '@testing-library/react';
import React from 'react';
import { Pressable, Text } from 'react-native';
import OutsidePressHandler, { EventProvider } from 'react-native-outside-press';

// The root's outside-press provider on react-native-web and React 19: a press anywhere under the provider reaches
// every registered handler except the one it landed in.

function Tree({ onOutside, disabled = false }: { onOutside: () => void; disabled?: boolean }) {
  return (
    <EventProvider>
      <OutsidePressHandler onOutsidePress={onOutside} disabled={disabled}>
        <Pressable accessibilityRole="button" accessibilityLabel="inside" onPress={() => undefined}>
          <Text>inside</Text>
        </Pressable>
      </OutsidePressHandler>
      <Pressable accessibilityRole="button" accessibilityLabel="outside" onPress={() => undefined}>
        <Text>outside</Text>
      </Pressable>
    </EventProvider>
  );
}

describe('outside-press provider', () => {
  it.each([
    ['a press outside reaches the handler', 'outside', false, 1],
    ['a press inside does not', 'inside', false, 0],
    ['a disabled handler hears nothing', 'outside', true, 0],
  ])('%s', async (_case, target, disabled, calls) => {
    const onOutside = jest.fn();
    render(<Tree onOutside={onOutside} disabled={disabled} />);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: target }));
    });
    expect(onOutside).toHaveBeenCalledTimes(calls);
  });

  it('after a press inside, the next press outside is heard again', async () => {
    const onOutside = jest.fn();
    render(<Tree onOutside={onOutside} />);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'inside' }));
    });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'outside' }));
    });
    expect(onOutside).toHaveBeenCalledTimes(1);
  });
});
